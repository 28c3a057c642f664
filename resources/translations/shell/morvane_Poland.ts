<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Przywróć</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Zaloguj</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Więcej</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimalizuj</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Wersja:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Sprawdź aktualizacje</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>Aplikacja mobilna</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Centrum pomocy</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Społeczność</translation>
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
        <translation>Oczekiwanie na połączenie</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>Pierwsze przesyłanie może chwilę potrwać, proszę czekać</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Pliki lokalne</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Połącz urządzenie</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: otwórz Morvane i wybierz nazwę tego komputera</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: w Klonowaniu ekranu wybierz nazwę tego komputera</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Telefon i komputer muszą być w tej samej sieci</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Nie wiesz jak? Kliknij tutaj</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Przeglądaj lokalne foldery i wybierz pliki</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Otwórz aplikację w telefonie</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Podłącz kabel</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Podłącz telefon do komputera kablem USB</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Zacznij</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>Przesyłanie rusza samo po podłączeniu telefonu</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Odłącz kabel telefonu, aby zakończyć przesyłanie</translation>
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
