<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_SA">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>امسح لتسجيل الدخول</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>يرجى الموافقة على الاتفاقية أولاً</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>امسح رمز QR باستخدام &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; لتسجيل الدخول</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>أوافق على &lt;a href=&quot;privacy&quot;&gt;سياسة الخصوصية&lt;/a&gt; و&lt;a href=&quot;terms&quot;&gt;شروط الخدمة&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>أحدث إصدار</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>تحديث البرنامج</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>الجديد في هذا الإصدار</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>إذا استغرق الأمر وقتًا طويلاً، فقم بالتنزيل من الموقع</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>إلغاء التحديث</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
