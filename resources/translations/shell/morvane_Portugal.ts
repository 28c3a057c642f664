<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Iniciar sessão</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Mais</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Versão:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Procurar atualizações</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>App móvel</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Centro de ajuda</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Comunidade</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>Ethernet</translation>
    </message>
</context>
</TS>
