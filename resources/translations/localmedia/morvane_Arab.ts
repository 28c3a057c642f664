<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_SA">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>قائمة الوسائط</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>إخفاء قائمة الوسائط</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>إضافة وسائط</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>حذف الوسائط</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>نقل لأعلى</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>نقل لأسفل</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>نقل إلى البداية</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>نقل إلى النهاية</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>اختيار ملفات فيديو</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>ملفات الفيديو (*.mp4);;كل الملفات (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>إيقاف مؤقت</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>تكرار مقطع واحد</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>تكرار القائمة</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>اختيار من الكمبيوتر</translation>
    </message>
</context>
</TS>
