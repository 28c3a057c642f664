<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Scan to sign in</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Please accept the agreement first</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Scan the QR code with &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; to sign in</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>I agree to the &lt;a href=&quot;privacy&quot;&gt;Privacy Policy&lt;/a&gt; and &lt;a href=&quot;terms&quot;&gt;Terms of Service&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Up to date</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Software update</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>What's new</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>If it takes too long, download from the website</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Cancel update</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
