<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ur_PK">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>سائن اِن کے لیے اسکین کریں</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>براہ کرم پہلے معاہدہ قبول کریں</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>سائن اِن کے لیے &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; سے QR کوڈ اسکین کریں</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>میں &lt;a href=&quot;privacy&quot;&gt;رازداری کی پالیسی&lt;/a&gt; اور &lt;a href=&quot;terms&quot;&gt;سروس کی شرائط&lt;/a&gt; سے متفق ہوں</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>تازہ ترین ورژن</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>سافٹ ویئر اپ ڈیٹ</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>نیا کیا ہے</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>اگر زیادہ دیر لگے تو ویب سائٹ سے ڈاؤن لوڈ کریں</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>اپ ڈیٹ منسوخ کریں</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
