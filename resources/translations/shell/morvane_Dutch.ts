<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Herstellen</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Afsluiten</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Inloggen</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Meer</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimaliseren</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Versie:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Zoeken naar updates</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>Telefoon-app</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Helpcentrum</translation>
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
        <translation>Wifi</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>Kabel</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>Wachten op verbinding</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>De eerste keer casten kan even duren, even geduld</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Lokale media</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Apparaat verbinden</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: open Morvane en kies de naam van deze computer</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: kies bij Scherm synchroniseren de naam van deze computer</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Zorg dat telefoon en computer op hetzelfde netwerk zitten</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Hoe werkt het? Klik hier</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Blader door lokale mappen om media te kiezen</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Open de telefoonapp</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Kabel aansluiten</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Sluit de telefoon met de USB-kabel aan op de computer</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Beginnen</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>Casten start vanzelf zodra de telefoon is verbonden</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Koppel de kabel van de telefoon los om te stoppen</translation>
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
        <translation>Wifi:</translation>
    </message>
</context>
</TS>
