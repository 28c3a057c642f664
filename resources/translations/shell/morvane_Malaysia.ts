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
</context>
</TS>
