<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bn_BD">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>সাইন ইন করতে স্ক্যান করুন</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>অনুগ্রহ করে আগে চুক্তিতে সম্মত হন</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>সাইন ইন করতে &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; দিয়ে QR কোড স্ক্যান করুন</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>আমি &lt;a href=&quot;privacy&quot;&gt;গোপনীয়তা নীতি&lt;/a&gt; ও &lt;a href=&quot;terms&quot;&gt;পরিষেবার শর্তাবলি&lt;/a&gt;তে সম্মত</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>সর্বশেষ সংস্করণ</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>সফটওয়্যার আপডেট</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>নতুন কী আছে</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>বেশি সময় লাগলে ওয়েবসাইট থেকে ডাউনলোড করুন</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>আপডেট বাতিল করুন</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
