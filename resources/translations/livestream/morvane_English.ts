<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Push canvas width and height must be positive even numbers up to 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Android Wi-Fi video source settings are invalid.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Android Wi-Fi push video source has not stopped yet.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Cannot create the Android Wi-Fi push video thread.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Android Wi-Fi push encoding settings are invalid.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Android Wi-Fi push request is invalid.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Android Wi-Fi H.264 encoder has not stopped yet.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Android Wi-Fi push video source has not started.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Android cable video source settings are invalid.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Android cable push video source has not stopped yet.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Cannot create the Android cable push video thread.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Android cable push encoding settings are invalid.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Android cable push request is invalid.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Android cable H.264 encoder has not stopped yet.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Android cable push video source has not started.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Apple Wi-Fi video source settings are invalid.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Apple Wi-Fi push video source has not stopped yet.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Cannot create the Apple Wi-Fi push video thread.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Apple Wi-Fi push encoding settings are invalid.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Apple Wi-Fi push request is invalid.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Apple Wi-Fi H.264 encoder has not stopped yet.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Apple Wi-Fi push video source has not started.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Apple cable video source settings are invalid.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Apple cable push video source has not stopped yet.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Cannot create the Apple cable push video thread.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Apple cable push encoding settings are invalid.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Apple cable push request is invalid.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Apple cable H.264 encoder has not stopped yet.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Apple cable push video source has not started.</translation>
    </message>
</context>
</TS>
