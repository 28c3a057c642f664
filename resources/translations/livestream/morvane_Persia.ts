<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>عرض و ارتفاع بوم پخش باید اعداد زوج مثبت تا 4096 باشند.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>تنظیمات منبع ویدیوی اندروید Wi-Fi نامعتبر است.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>منبع ویدیوی پخش اندروید Wi-Fi هنوز متوقف نشده است.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>ایجاد رشتهٔ ویدیوی پخش اندروید Wi-Fi ممکن نیست.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>تنظیمات رمزگذاری پخش اندروید Wi-Fi نامعتبر است.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>درخواست پخش اندروید Wi-Fi نامعتبر است.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>رمزگذار H.264 اندروید Wi-Fi هنوز متوقف نشده است.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>منبع ویدیوی پخش اندروید Wi-Fi هنوز آغاز نشده است.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>تنظیمات منبع ویدیوی اندروید کابلی نامعتبر است.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>منبع ویدیوی پخش اندروید کابلی هنوز متوقف نشده است.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>ایجاد رشتهٔ ویدیوی پخش اندروید کابلی ممکن نیست.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>تنظیمات رمزگذاری پخش اندروید کابلی نامعتبر است.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>درخواست پخش اندروید کابلی نامعتبر است.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>رمزگذار H.264 اندروید کابلی هنوز متوقف نشده است.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>منبع ویدیوی پخش اندروید کابلی هنوز آغاز نشده است.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>تنظیمات منبع ویدیوی اپل Wi-Fi نامعتبر است.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>منبع ویدیوی پخش اپل Wi-Fi هنوز متوقف نشده است.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>ایجاد رشتهٔ ویدیوی پخش اپل Wi-Fi ممکن نیست.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>تنظیمات رمزگذاری پخش اپل Wi-Fi نامعتبر است.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>درخواست پخش اپل Wi-Fi نامعتبر است.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>رمزگذار H.264 اپل Wi-Fi هنوز متوقف نشده است.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>منبع ویدیوی پخش اپل Wi-Fi هنوز آغاز نشده است.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>تنظیمات منبع ویدیوی اپل کابلی نامعتبر است.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>منبع ویدیوی پخش اپل کابلی هنوز متوقف نشده است.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>ایجاد رشتهٔ ویدیوی پخش اپل کابلی ممکن نیست.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>تنظیمات رمزگذاری پخش اپل کابلی نامعتبر است.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>درخواست پخش اپل کابلی نامعتبر است.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>رمزگذار H.264 اپل کابلی هنوز متوقف نشده است.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>منبع ویدیوی پخش اپل کابلی هنوز آغاز نشده است.</translation>
    </message>
</context>
</TS>
