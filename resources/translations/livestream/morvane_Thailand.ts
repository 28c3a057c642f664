<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="th_TH" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>ความกว้างและความสูงของแคนวาสสตรีมต้องเป็นเลขคู่บวกไม่เกิน 4096</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>การตั้งค่าแหล่งวิดีโอ Android Wi-Fi ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>แหล่งวิดีโอสตรีม Android Wi-Fi ยังไม่หยุด</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>ไม่สามารถสร้างเธรดวิดีโอสตรีม Android Wi-Fi ได้</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>การตั้งค่าการเข้ารหัสสตรีม Android Wi-Fi ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>คำขอสตรีม Android Wi-Fi ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>ตัวเข้ารหัส H.264 ของ Android Wi-Fi ยังไม่หยุด</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>แหล่งวิดีโอสตรีม Android Wi-Fi ยังไม่เริ่มทำงาน</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>การตั้งค่าแหล่งวิดีโอ Android แบบสาย ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>แหล่งวิดีโอสตรีม Android แบบสาย ยังไม่หยุด</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>ไม่สามารถสร้างเธรดวิดีโอสตรีม Android แบบสาย ได้</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>การตั้งค่าการเข้ารหัสสตรีม Android แบบสาย ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>คำขอสตรีม Android แบบสาย ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>ตัวเข้ารหัส H.264 ของ Android แบบสาย ยังไม่หยุด</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>แหล่งวิดีโอสตรีม Android แบบสาย ยังไม่เริ่มทำงาน</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>การตั้งค่าแหล่งวิดีโอ Apple Wi-Fi ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>แหล่งวิดีโอสตรีม Apple Wi-Fi ยังไม่หยุด</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>ไม่สามารถสร้างเธรดวิดีโอสตรีม Apple Wi-Fi ได้</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>การตั้งค่าการเข้ารหัสสตรีม Apple Wi-Fi ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>คำขอสตรีม Apple Wi-Fi ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>ตัวเข้ารหัส H.264 ของ Apple Wi-Fi ยังไม่หยุด</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>แหล่งวิดีโอสตรีม Apple Wi-Fi ยังไม่เริ่มทำงาน</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>การตั้งค่าแหล่งวิดีโอ Apple แบบสาย ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>แหล่งวิดีโอสตรีม Apple แบบสาย ยังไม่หยุด</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>ไม่สามารถสร้างเธรดวิดีโอสตรีม Apple แบบสาย ได้</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>การตั้งค่าการเข้ารหัสสตรีม Apple แบบสาย ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>คำขอสตรีม Apple แบบสาย ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>ตัวเข้ารหัส H.264 ของ Apple แบบสาย ยังไม่หยุด</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>แหล่งวิดีโอสตรีม Apple แบบสาย ยังไม่เริ่มทำงาน</translation>
    </message>
</context>
</TS>
