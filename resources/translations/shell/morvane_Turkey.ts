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
</context>
</TS>
