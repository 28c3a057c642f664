<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Pulihkan</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Keluar</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Log masuk</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Lagi</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Kecilkan</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Versi:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Semak kemas kini</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>Aplikasi telefon</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Pusat bantuan</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Komuniti</translation>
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
        <translation>Kabel</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>Menunggu sambungan</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>Penghantaran pertama mungkin lambat sedikit, sila tunggu</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Media setempat</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Sambung peranti</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: buka Morvane dan pilih nama komputer ini</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: dalam Cerminan Skrin, pilih nama komputer ini</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Pastikan telefon dan komputer dalam rangkaian yang sama</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Tidak pasti caranya? Klik di sini</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Layari folder setempat untuk memilih media</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Buka aplikasi telefon</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Sambungkan kabel</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Sambungkan telefon ke komputer dengan kabel USB</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Mula</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>Penghantaran bermula sendiri sebaik telefon disambungkan</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Cabut kabel telefon untuk menamatkan penghantaran</translation>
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
