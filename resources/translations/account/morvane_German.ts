<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Zum Anmelden scannen</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Bitte zuerst der Vereinbarung zustimmen</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>QR-Code mit &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; scannen, um sich anzumelden</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Ich stimme der &lt;a href=&quot;privacy&quot;&gt;Datenschutzerklärung&lt;/a&gt; und den &lt;a href=&quot;terms&quot;&gt;Nutzungsbedingungen&lt;/a&gt; zu</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Aktuelle Version</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Software-Update</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Neuerungen</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Dauert es zu lange, bitte von der Website herunterladen</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Update abbrechen</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
