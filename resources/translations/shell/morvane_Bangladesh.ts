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
    <message>
        <source>无线</source>
        <translation>ওয়াই-ফাই</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>কেবল</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>সংযোগের অপেক্ষায়</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>প্রথম কাস্টিংয়ে একটু সময় লাগতে পারে, অপেক্ষা করুন</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>স্থানীয় মিডিয়া</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>ডিভাইস সংযুক্ত করুন</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: Morvane খুলে এই কম্পিউটারের নাম বেছে নিন</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: স্ক্রিন মিররিং-এ এই কম্পিউটারের নাম বেছে নিন</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>ফোন ও কম্পিউটার একই নেটওয়ার্কে রাখুন</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>কীভাবে ব্যবহার করবেন? এখানে ক্লিক করুন</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>মিডিয়া বাছতে স্থানীয় ফোল্ডার দেখুন</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>ফোনের অ্যাপ খুলুন</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>কেবল লাগান</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>ফোনটি USB কেবল দিয়ে কম্পিউটারে যুক্ত করুন</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>শুরু করুন</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>ফোন যুক্ত হলেই কাস্টিং নিজে থেকে শুরু হয়</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>কাস্টিং বন্ধ করতে ফোনের কেবল খুলে ফেলুন</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>PC：</source>
        <translation>PC:</translation>
    </message>
    <message>
        <source>IP：</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>WIFI：</source>
        <translation>Wi-Fi:</translation>
    </message>
</context>
</TS>
