<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Ibalik</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Lumabas</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Mag-log in</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Iba pa</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>I-minimize</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Bersyon:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Tingnan ang update</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>App sa telepono</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Help Center</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Komunidad</translation>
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
        <translation>Cable</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>Naghihintay ng koneksyon</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>Maaaring matagal ang unang pag-cast, pakihintay</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Lokal na media</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Ikonekta ang device</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: buksan ang Morvane at piliin ang pangalan ng computer na ito</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: sa Screen Mirroring, piliin ang pangalan ng computer na ito</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Dapat nasa iisang network ang telepono at computer</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Hindi alam kung paano? I-click dito</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Mag-browse sa mga lokal na folder para pumili ng media</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Buksan ang app sa telepono</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Ikabit ang cable</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Ikonekta ang telepono sa computer gamit ang USB cable nito</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Magsimula</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>Kusang magsisimula ang pag-cast kapag nakakonekta na ang telepono</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Tanggalin ang cable ng telepono para tapusin ang pag-cast</translation>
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
