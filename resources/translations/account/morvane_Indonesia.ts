<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id_ID">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Pindai untuk masuk</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Setujui perjanjian terlebih dahulu</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Pindai kode QR dengan &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; untuk masuk</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Saya menyetujui &lt;a href=&quot;privacy&quot;&gt;Kebijakan Privasi&lt;/a&gt; dan &lt;a href=&quot;terms&quot;&gt;Ketentuan Layanan&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Versi terbaru</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Pembaruan perangkat lunak</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Yang baru</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Jika terlalu lama, unduh dari situs web</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Batalkan pembaruan</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
