<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>More</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>Mobile App</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Help Center</translation>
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
        <translation>Cable</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>Waiting for connection</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>The first cast may take a moment, please wait</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Local media</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Connect a device</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: open Morvane and choose this computer's name</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: in Screen Mirroring, choose this computer's name</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Keep the phone and the computer on the same network</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Not sure how? Click here</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Browse local folders to pick media</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Open the phone app</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Connect the cable</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Connect the phone to the computer with its USB cable</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Start casting</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>Casting starts by itself once the phone is connected</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Unplug the phone's cable to end casting</translation>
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
