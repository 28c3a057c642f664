<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bn" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>পুনরুদ্ধার</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>প্রস্থান</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>লগ ইন</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>আরও</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>ছোট করুন</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>সংস্করণ:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>আপডেট দেখুন</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>মোবাইল অ্যাপ</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>সহায়তা কেন্দ্র</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>কমিউনিটি</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>ইথারনেট</translation>
    </message>
</context>
</TS>
