<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ur_PK" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>اسٹریم کینوس کی چوڑائی اور اونچائی 4096 تک کے مثبت جفت اعداد ہونے چاہئیں۔</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>اینڈرائیڈ Wi-Fi ویڈیو ماخذ کی ترتیبات غلط ہیں۔</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>اینڈرائیڈ Wi-Fi اسٹریم ویڈیو ماخذ ابھی بند نہیں ہوا۔</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>اینڈرائیڈ Wi-Fi اسٹریم ویڈیو تھریڈ نہیں بنایا جا سکا۔</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>اینڈرائیڈ Wi-Fi اسٹریم انکوڈنگ کی ترتیبات غلط ہیں۔</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>اینڈرائیڈ Wi-Fi اسٹریم کی درخواست غلط ہے۔</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>اینڈرائیڈ Wi-Fi H.264 انکوڈر ابھی بند نہیں ہوا۔</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>اینڈرائیڈ Wi-Fi اسٹریم ویڈیو ماخذ ابھی شروع نہیں ہوا۔</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>اینڈرائیڈ کیبل ویڈیو ماخذ کی ترتیبات غلط ہیں۔</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>اینڈرائیڈ کیبل اسٹریم ویڈیو ماخذ ابھی بند نہیں ہوا۔</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>اینڈرائیڈ کیبل اسٹریم ویڈیو تھریڈ نہیں بنایا جا سکا۔</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>اینڈرائیڈ کیبل اسٹریم انکوڈنگ کی ترتیبات غلط ہیں۔</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>اینڈرائیڈ کیبل اسٹریم کی درخواست غلط ہے۔</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>اینڈرائیڈ کیبل H.264 انکوڈر ابھی بند نہیں ہوا۔</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>اینڈرائیڈ کیبل اسٹریم ویڈیو ماخذ ابھی شروع نہیں ہوا۔</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>ایپل Wi-Fi ویڈیو ماخذ کی ترتیبات غلط ہیں۔</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>ایپل Wi-Fi اسٹریم ویڈیو ماخذ ابھی بند نہیں ہوا۔</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>ایپل Wi-Fi اسٹریم ویڈیو تھریڈ نہیں بنایا جا سکا۔</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>ایپل Wi-Fi اسٹریم انکوڈنگ کی ترتیبات غلط ہیں۔</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>ایپل Wi-Fi اسٹریم کی درخواست غلط ہے۔</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>ایپل Wi-Fi H.264 انکوڈر ابھی بند نہیں ہوا۔</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>ایپل Wi-Fi اسٹریم ویڈیو ماخذ ابھی شروع نہیں ہوا۔</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>ایپل کیبل ویڈیو ماخذ کی ترتیبات غلط ہیں۔</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>ایپل کیبل اسٹریم ویڈیو ماخذ ابھی بند نہیں ہوا۔</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>ایپل کیبل اسٹریم ویڈیو تھریڈ نہیں بنایا جا سکا۔</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>ایپل کیبل اسٹریم انکوڈنگ کی ترتیبات غلط ہیں۔</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>ایپل کیبل اسٹریم کی درخواست غلط ہے۔</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>ایپل کیبل H.264 انکوڈر ابھی بند نہیں ہوا۔</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>ایپل کیبل اسٹریم ویڈیو ماخذ ابھی شروع نہیں ہوا۔</translation>
    </message>
</context>
</TS>
