<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ur" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>بحال کریں</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>باہر نکلیں</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>لاگ ان</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>مزید</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>چھوٹا کریں</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>ورژن:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>اپ ڈیٹ دیکھیں</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>موبائل ایپ</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>مدد مرکز</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>کمیونٹی</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>ایتھرنیٹ</translation>
    </message>
    <message>
        <source>无线</source>
        <translation>وائی فائی</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>کیبل</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>کنکشن کا انتظار</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>پہلی کاسٹنگ میں کچھ وقت لگ سکتا ہے، براہ کرم انتظار کریں</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>مقامی میڈیا</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>ڈیوائس جوڑیں</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>اینڈرائیڈ: Morvane کھولیں اور اس کمپیوٹر کا نام منتخب کریں</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>آئی فون: اسکرین مررنگ میں اس کمپیوٹر کا نام منتخب کریں</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>فون اور کمپیوٹر ایک ہی نیٹ ورک پر ہوں</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>استعمال کا طریقہ نہیں معلوم؟ یہاں کلک کریں</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>میڈیا چننے کے لیے مقامی فولڈر دیکھیں</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>فون ایپ کھولیں</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>کیبل لگائیں</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>فون کو اس کی USB کیبل سے کمپیوٹر سے جوڑیں</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>شروع کریں</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>فون جڑتے ہی کاسٹنگ خود شروع ہو جاتی ہے</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>کاسٹنگ بند کرنے کے لیے فون کی کیبل نکالیں</translation>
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
