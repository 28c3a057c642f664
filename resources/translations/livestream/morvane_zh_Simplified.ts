<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>推流画布宽高必须是 4096 以内的正偶数。</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>安卓无线视频源参数无效。</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>安卓无线推流视频源尚未停止。</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>无法创建安卓无线推流视频线程。</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>安卓无线推流编码参数无效。</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>安卓无线推流请求无效。</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>安卓无线 H.264 编码器尚未停止。</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>安卓无线推流视频源尚未启动。</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>安卓有线视频源参数无效。</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>安卓有线推流视频源尚未停止。</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>无法创建安卓有线推流视频线程。</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>安卓有线推流编码参数无效。</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>安卓有线推流请求无效。</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>安卓有线 H.264 编码器尚未停止。</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>安卓有线推流视频源尚未启动。</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>苹果无线视频源参数无效。</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>苹果无线推流视频源尚未停止。</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>无法创建苹果无线推流视频线程。</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>苹果无线推流编码参数无效。</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>苹果无线推流请求无效。</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>苹果无线 H.264 编码器尚未停止。</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>苹果无线推流视频源尚未启动。</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>苹果有线视频源参数无效。</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>苹果有线推流视频源尚未停止。</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>无法创建苹果有线推流视频线程。</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>苹果有线推流编码参数无效。</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>苹果有线推流请求无效。</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>苹果有线 H.264 编码器尚未停止。</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>苹果有线推流视频源尚未启动。</translation>
    </message>
</context>
</TS>
