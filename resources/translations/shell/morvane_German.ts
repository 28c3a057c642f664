<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>Handy-App</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Hilfecenter</translation>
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
        <translation>WLAN</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>Kabel</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>Warte auf Verbindung</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>Die erste Übertragung kann etwas dauern, bitte warten</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Lokale Medien</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Gerät verbinden</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: Morvane öffnen und den Namen dieses Computers wählen</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: unter Bildschirmsynchronisierung den Namen dieses Computers wählen</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Handy und Computer müssen im selben Netzwerk sein</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Wie geht das? Hier klicken</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Lokale Ordner durchsuchen und Medien wählen</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Handy-App öffnen</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Kabel anschließen</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Das Handy mit seinem USB-Kabel an den Computer anschließen</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Loslegen</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>Die Übertragung startet von selbst, sobald das Handy verbunden ist</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Zum Beenden das Kabel des Handys abziehen</translation>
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
        <translation>WLAN:</translation>
    </message>
</context>
</TS>
