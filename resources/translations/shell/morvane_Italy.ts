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
    <message>
        <source>无线</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>Cavo</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>In attesa di connessione</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>La prima trasmissione può richiedere un momento, attendere</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Contenuti locali</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Collega un dispositivo</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: apri Morvane e scegli il nome di questo computer</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: in Duplica schermo, scegli il nome di questo computer</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Telefono e computer devono essere sulla stessa rete</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Non sai come fare? Clicca qui</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Sfoglia le cartelle locali per scegliere i contenuti</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Apri l'app del telefono</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Collega il cavo</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Collega il telefono al computer con il suo cavo USB</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Inizia</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>La trasmissione parte da sola quando il telefono è collegato</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Scollega il cavo del telefono per terminare la trasmissione</translation>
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
