<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Breite und Höhe der Stream-Leinwand müssen positive gerade Zahlen bis 4096 sein.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Die Einstellungen der Android-WLAN-Videoquelle sind ungültig.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Die Android-WLAN-Stream-Videoquelle wurde noch nicht beendet.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Der Android-WLAN-Stream-Videothread kann nicht erstellt werden.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Die Android-WLAN-Stream-Kodiereinstellungen sind ungültig.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Die Android-WLAN-Stream-Anfrage ist ungültig.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Der Android-WLAN-H.264-Encoder wurde noch nicht beendet.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Die Android-WLAN-Stream-Videoquelle wurde noch nicht gestartet.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Die Einstellungen der Android-Kabel-Videoquelle sind ungültig.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Die Android-Kabel-Stream-Videoquelle wurde noch nicht beendet.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Der Android-Kabel-Stream-Videothread kann nicht erstellt werden.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Die Android-Kabel-Stream-Kodiereinstellungen sind ungültig.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Die Android-Kabel-Stream-Anfrage ist ungültig.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Der Android-Kabel-H.264-Encoder wurde noch nicht beendet.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Die Android-Kabel-Stream-Videoquelle wurde noch nicht gestartet.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Die Einstellungen der Apple-WLAN-Videoquelle sind ungültig.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Die Apple-WLAN-Stream-Videoquelle wurde noch nicht beendet.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Der Apple-WLAN-Stream-Videothread kann nicht erstellt werden.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Die Apple-WLAN-Stream-Kodiereinstellungen sind ungültig.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Die Apple-WLAN-Stream-Anfrage ist ungültig.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Der Apple-WLAN-H.264-Encoder wurde noch nicht beendet.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Die Apple-WLAN-Stream-Videoquelle wurde noch nicht gestartet.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Die Einstellungen der Apple-Kabel-Videoquelle sind ungültig.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Die Apple-Kabel-Stream-Videoquelle wurde noch nicht beendet.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Der Apple-Kabel-Stream-Videothread kann nicht erstellt werden.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Die Apple-Kabel-Stream-Kodiereinstellungen sind ungültig.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Die Apple-Kabel-Stream-Anfrage ist ungültig.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Der Apple-Kabel-H.264-Encoder wurde noch nicht beendet.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Die Apple-Kabel-Stream-Videoquelle wurde noch nicht gestartet.</translation>
    </message>
</context>
</TS>
