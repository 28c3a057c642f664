<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Scan om in te loggen</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Ga eerst akkoord met de overeenkomst</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Scan de QR-code met &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; om in te loggen</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Ik ga akkoord met het &lt;a href=&quot;privacy&quot;&gt;privacybeleid&lt;/a&gt; en de &lt;a href=&quot;terms&quot;&gt;servicevoorwaarden&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Up-to-date</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Software-update</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Wat is er nieuw</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Duurt het te lang, download dan via de website</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Update annuleren</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
