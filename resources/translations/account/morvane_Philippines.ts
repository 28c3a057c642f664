<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil_PH">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>I-scan para mag-sign in</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Pakitanggap muna ang kasunduan</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>I-scan ang QR code gamit ang &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; para mag-sign in</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Sumasang-ayon ako sa &lt;a href=&quot;privacy&quot;&gt;Patakaran sa Privacy&lt;/a&gt; at sa &lt;a href=&quot;terms&quot;&gt;Mga Tuntunin ng Serbisyo&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Pinakabagong bersyon</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Update ng software</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Ano ang bago</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Kung masyadong matagal, i-download mula sa website</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Kanselahin ang update</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
