<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>برای ورود اسکن کنید</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>لطفاً ابتدا توافق‌نامه را بپذیرید</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>برای ورود، کد QR را با &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; اسکن کنید</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;privacy&quot;&gt;سیاست حفظ حریم خصوصی&lt;/a&gt; و &lt;a href=&quot;terms&quot;&gt;شرایط خدمات&lt;/a&gt; را می‌پذیرم</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>نسخه به‌روز است</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>به‌روزرسانی نرم‌افزار</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>موارد جدید</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>اگر طول کشید، از وب‌سایت دانلود کنید</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>لغو به‌روزرسانی</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
