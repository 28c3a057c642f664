<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>استعادة</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>تسجيل الدخول</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>المزيد</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>الإصدار:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>البحث عن تحديثات</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>تطبيق الهاتف</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>مركز المساعدة</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>المجتمع</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>إيثرنت</translation>
    </message>
    <message>
        <source>无线</source>
        <translation>واي فاي</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>كابل</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>في انتظار الاتصال</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>قد يستغرق البث الأول بعض الوقت، يرجى الانتظار</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>الوسائط المحلية</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>توصيل جهاز</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>أندرويد: افتح Morvane واختر اسم هذا الكمبيوتر</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>آيفون: في انعكاس الشاشة، اختر اسم هذا الكمبيوتر</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>يجب أن يكون الهاتف والكمبيوتر على الشبكة نفسها</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>لا تعرف الطريقة؟ انقر هنا</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>تصفح المجلدات المحلية لاختيار الوسائط</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>افتح تطبيق الهاتف</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>وصّل الكابل</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>وصّل الهاتف بالكمبيوتر بكابل USB الخاص به</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>ابدأ</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>يبدأ البث تلقائيًا بعد توصيل الهاتف</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>افصل كابل الهاتف لإنهاء البث</translation>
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
