<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_SA" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>يجب أن يكون عرض لوحة البث وارتفاعها عددين زوجيين موجبين لا يتجاوزان 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>إعدادات مصدر الفيديو أندرويد Wi-Fi غير صالحة.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>لم يتوقف مصدر فيديو البث أندرويد Wi-Fi بعد.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>تعذّر إنشاء خيط فيديو البث أندرويد Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>إعدادات ترميز البث أندرويد Wi-Fi غير صالحة.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>طلب البث أندرويد Wi-Fi غير صالح.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>لم يتوقف مرمّز H.264 الخاص بـ أندرويد Wi-Fi بعد.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>لم يبدأ مصدر فيديو البث أندرويد Wi-Fi بعد.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>إعدادات مصدر الفيديو أندرويد السلكي غير صالحة.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>لم يتوقف مصدر فيديو البث أندرويد السلكي بعد.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>تعذّر إنشاء خيط فيديو البث أندرويد السلكي.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>إعدادات ترميز البث أندرويد السلكي غير صالحة.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>طلب البث أندرويد السلكي غير صالح.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>لم يتوقف مرمّز H.264 الخاص بـ أندرويد السلكي بعد.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>لم يبدأ مصدر فيديو البث أندرويد السلكي بعد.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>إعدادات مصدر الفيديو آبل Wi-Fi غير صالحة.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>لم يتوقف مصدر فيديو البث آبل Wi-Fi بعد.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>تعذّر إنشاء خيط فيديو البث آبل Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>إعدادات ترميز البث آبل Wi-Fi غير صالحة.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>طلب البث آبل Wi-Fi غير صالح.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>لم يتوقف مرمّز H.264 الخاص بـ آبل Wi-Fi بعد.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>لم يبدأ مصدر فيديو البث آبل Wi-Fi بعد.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>إعدادات مصدر الفيديو آبل السلكي غير صالحة.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>لم يتوقف مصدر فيديو البث آبل السلكي بعد.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>تعذّر إنشاء خيط فيديو البث آبل السلكي.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>إعدادات ترميز البث آبل السلكي غير صالحة.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>طلب البث آبل السلكي غير صالح.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>لم يتوقف مرمّز H.264 الخاص بـ آبل السلكي بعد.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>لم يبدأ مصدر فيديو البث آبل السلكي بعد.</translation>
    </message>
</context>
</TS>
