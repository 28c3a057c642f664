<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil_PH" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Ang lapad at taas ng canvas ng stream ay dapat positibong even number na hanggang 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Hindi wasto ang mga setting ng video source ng Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Hindi pa humihinto ang video source ng stream ng Android Wi-Fi.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Hindi magawa ang video thread ng stream ng Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Hindi wasto ang mga setting ng encoding ng stream ng Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Hindi wasto ang kahilingan sa stream ng Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Hindi pa humihinto ang H.264 encoder ng Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Hindi pa nagsisimula ang video source ng stream ng Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Hindi wasto ang mga setting ng video source ng Android na naka-cable.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Hindi pa humihinto ang video source ng stream ng Android na naka-cable.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Hindi magawa ang video thread ng stream ng Android na naka-cable.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Hindi wasto ang mga setting ng encoding ng stream ng Android na naka-cable.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Hindi wasto ang kahilingan sa stream ng Android na naka-cable.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Hindi pa humihinto ang H.264 encoder ng Android na naka-cable.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Hindi pa nagsisimula ang video source ng stream ng Android na naka-cable.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Hindi wasto ang mga setting ng video source ng Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Hindi pa humihinto ang video source ng stream ng Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Hindi magawa ang video thread ng stream ng Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Hindi wasto ang mga setting ng encoding ng stream ng Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Hindi wasto ang kahilingan sa stream ng Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Hindi pa humihinto ang H.264 encoder ng Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Hindi pa nagsisimula ang video source ng stream ng Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Hindi wasto ang mga setting ng video source ng Apple na naka-cable.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Hindi pa humihinto ang video source ng stream ng Apple na naka-cable.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Hindi magawa ang video thread ng stream ng Apple na naka-cable.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Hindi wasto ang mga setting ng encoding ng stream ng Apple na naka-cable.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Hindi wasto ang kahilingan sa stream ng Apple na naka-cable.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Hindi pa humihinto ang H.264 encoder ng Apple na naka-cable.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Hindi pa nagsisimula ang video source ng stream ng Apple na naka-cable.</translation>
    </message>
</context>
</TS>
