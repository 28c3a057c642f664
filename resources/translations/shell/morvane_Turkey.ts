<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Geri yükle</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Çık</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Giriş yap</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Daha fazla</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Küçült</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Sürüm:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Güncellemeleri denetle</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>Telefon uygulaması</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Yardım merkezi</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Topluluk</translation>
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
        <translation>Kablo</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>Bağlantı bekleniyor</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>İlk yansıtma biraz sürebilir, lütfen bekleyin</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Yerel medya</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Cihaz bağla</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: Morvane'ı açın ve bu bilgisayarın adını seçin</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: Ekran Yansıtma'da bu bilgisayarın adını seçin</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Telefon ve bilgisayar aynı ağda olmalı</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Nasıl kullanılır? Buraya tıklayın</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Medya seçmek için yerel klasörlere göz atın</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Telefon uygulamasını açın</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Kabloyu bağlayın</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Telefonu USB kablosuyla bilgisayara bağlayın</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Başlayın</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>Telefon bağlanınca yansıtma kendiliğinden başlar</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Yansıtmayı bitirmek için telefonun kablosunu çıkarın</translation>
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
