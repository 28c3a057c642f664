<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi_IN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>साइन इन करने के लिए स्कैन करें</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>कृपया पहले अनुबंध स्वीकार करें</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>साइन इन करने के लिए &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; से QR कोड स्कैन करें</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>मैं &lt;a href=&quot;privacy&quot;&gt;गोपनीयता नीति&lt;/a&gt; और &lt;a href=&quot;terms&quot;&gt;सेवा की शर्तों&lt;/a&gt; से सहमत हूँ</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>नवीनतम संस्करण</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>सॉफ़्टवेयर अपडेट</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>नया क्या है</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>अधिक समय लगे तो वेबसाइट से डाउनलोड करें</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>अपडेट रद्द करें</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
