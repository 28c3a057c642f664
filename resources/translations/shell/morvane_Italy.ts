<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Altro</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Riduci</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Versione:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Cerca aggiornamenti</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>App per telefono</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Centro assistenza</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Community</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>Ethernet</translation>
    </message>
</context>
</TS>
