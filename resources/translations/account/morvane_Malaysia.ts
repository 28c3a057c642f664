<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms_MY">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Imbas untuk log masuk</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Sila bersetuju dengan perjanjian dahulu</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Imbas kod QR dengan &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; untuk log masuk</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Saya bersetuju dengan &lt;a href=&quot;privacy&quot;&gt;Dasar Privasi&lt;/a&gt; dan &lt;a href=&quot;terms&quot;&gt;Terma Perkhidmatan&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Versi terkini</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Kemas kini perisian</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Apa yang baharu</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Jika terlalu lama, muat turun dari laman web</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Batalkan kemas kini</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
