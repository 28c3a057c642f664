<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms_MY" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Lebar dan tinggi kanvas siaran mestilah nombor genap positif hingga 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Tetapan sumber video Android Wi-Fi tidak sah.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Sumber video siaran Android Wi-Fi belum berhenti.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Tidak dapat mencipta bebenang video siaran Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Tetapan pengekodan siaran Android Wi-Fi tidak sah.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Permintaan siaran Android Wi-Fi tidak sah.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Pengekod H.264 Android Wi-Fi belum berhenti.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Sumber video siaran Android Wi-Fi belum bermula.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Tetapan sumber video Android kabel tidak sah.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Sumber video siaran Android kabel belum berhenti.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Tidak dapat mencipta bebenang video siaran Android kabel.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Tetapan pengekodan siaran Android kabel tidak sah.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Permintaan siaran Android kabel tidak sah.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Pengekod H.264 Android kabel belum berhenti.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Sumber video siaran Android kabel belum bermula.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Tetapan sumber video Apple Wi-Fi tidak sah.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Sumber video siaran Apple Wi-Fi belum berhenti.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Tidak dapat mencipta bebenang video siaran Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Tetapan pengekodan siaran Apple Wi-Fi tidak sah.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Permintaan siaran Apple Wi-Fi tidak sah.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Pengekod H.264 Apple Wi-Fi belum berhenti.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Sumber video siaran Apple Wi-Fi belum bermula.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Tetapan sumber video Apple kabel tidak sah.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Sumber video siaran Apple kabel belum berhenti.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Tidak dapat mencipta bebenang video siaran Apple kabel.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Tetapan pengekodan siaran Apple kabel tidak sah.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Permintaan siaran Apple kabel tidak sah.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Pengekod H.264 Apple kabel belum berhenti.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Sumber video siaran Apple kabel belum bermula.</translation>
    </message>
</context>
</TS>
