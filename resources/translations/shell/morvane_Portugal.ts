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
    <message>
        <source>无线</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>Cabo</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>A aguardar ligação</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>A primeira transmissão pode demorar um pouco, aguarde</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Ficheiros locais</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Ligar um dispositivo</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: abra o Morvane e escolha o nome deste computador</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: em Espelhamento de ecrã, escolha o nome deste computador</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>O telemóvel e o computador devem estar na mesma rede</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Não sabe como? Clique aqui</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Procurar pastas locais para escolher ficheiros</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Abrir a app do telemóvel</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Ligar o cabo</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Ligue o telemóvel ao computador com o cabo USB</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Começar</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>A transmissão começa sozinha quando o telemóvel é ligado</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Desligue o cabo do telemóvel para terminar a transmissão</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>PC：</source>
        <translation>PC:</translation>
    </message>
    <message>
        <source>IP：</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>WIFI：</source>
        <translation>Wi-Fi:</translation>
    </message>
</context>
</TS>
