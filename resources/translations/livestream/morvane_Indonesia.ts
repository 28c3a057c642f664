<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id_ID" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Lebar dan tinggi kanvas siaran harus bilangan genap positif hingga 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Pengaturan sumber video Android Wi-Fi tidak valid.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Sumber video siaran Android Wi-Fi belum berhenti.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Tidak dapat membuat thread video siaran Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Pengaturan enkode siaran Android Wi-Fi tidak valid.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Permintaan siaran Android Wi-Fi tidak valid.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Enkoder H.264 Android Wi-Fi belum berhenti.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Sumber video siaran Android Wi-Fi belum dimulai.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Pengaturan sumber video Android kabel tidak valid.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Sumber video siaran Android kabel belum berhenti.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Tidak dapat membuat thread video siaran Android kabel.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Pengaturan enkode siaran Android kabel tidak valid.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Permintaan siaran Android kabel tidak valid.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Enkoder H.264 Android kabel belum berhenti.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Sumber video siaran Android kabel belum dimulai.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Pengaturan sumber video Apple Wi-Fi tidak valid.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Sumber video siaran Apple Wi-Fi belum berhenti.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Tidak dapat membuat thread video siaran Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Pengaturan enkode siaran Apple Wi-Fi tidak valid.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Permintaan siaran Apple Wi-Fi tidak valid.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Enkoder H.264 Apple Wi-Fi belum berhenti.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Sumber video siaran Apple Wi-Fi belum dimulai.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Pengaturan sumber video Apple kabel tidak valid.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Sumber video siaran Apple kabel belum berhenti.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Tidak dapat membuat thread video siaran Apple kabel.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Pengaturan enkode siaran Apple kabel tidak valid.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Permintaan siaran Apple kabel tidak valid.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Enkoder H.264 Apple kabel belum berhenti.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Sumber video siaran Apple kabel belum dimulai.</translation>
    </message>
</context>
</TS>
