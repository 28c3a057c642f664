<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>بازگردانی</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>ورود</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>بیشتر</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>کوچک کردن</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>نسخه:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>بررسی به‌روزرسانی</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>برنامه گوشی</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>مرکز راهنما</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>انجمن</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>اترنت</translation>
    </message>
    <message>
        <source>无线</source>
        <translation>وای‌فای</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>کابل</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>در انتظار اتصال</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>نخستین پخش ممکن است کمی طول بکشد، لطفاً صبر کنید</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>رسانه‌های محلی</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>اتصال دستگاه</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>اندروید: برنامهٔ Morvane را باز کنید و نام این رایانه را برگزینید</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>آیفون: در آینه‌سازی صفحه، نام این رایانه را برگزینید</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>گوشی و رایانه باید در یک شبکه باشند</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>نمی‌دانید چطور؟ اینجا کلیک کنید</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>برای انتخاب رسانه پوشه‌های محلی را مرور کنید</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>برنامهٔ گوشی را باز کنید</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>کابل را وصل کنید</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>گوشی را با کابل USB به رایانه وصل کنید</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>شروع</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>پس از اتصال گوشی، پخش خودبه‌خود آغاز می‌شود</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>برای پایان پخش، کابل گوشی را جدا کنید</translation>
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
