<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>推流畫布寬高必須是 4096 以內的正偶數。</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>安卓無線視訊來源參數無效。</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>安卓無線推流視訊來源尚未停止。</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>無法建立安卓無線推流視訊執行緒。</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>安卓無線推流編碼參數無效。</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>安卓無線推流請求無效。</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>安卓無線 H.264 編碼器尚未停止。</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>安卓無線推流視訊來源尚未啟動。</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>安卓有線視訊來源參數無效。</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>安卓有線推流視訊來源尚未停止。</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>無法建立安卓有線推流視訊執行緒。</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>安卓有線推流編碼參數無效。</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>安卓有線推流請求無效。</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>安卓有線 H.264 編碼器尚未停止。</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>安卓有線推流視訊來源尚未啟動。</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>蘋果無線視訊來源參數無效。</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>蘋果無線推流視訊來源尚未停止。</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>無法建立蘋果無線推流視訊執行緒。</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>蘋果無線推流編碼參數無效。</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>蘋果無線推流請求無效。</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>蘋果無線 H.264 編碼器尚未停止。</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>蘋果無線推流視訊來源尚未啟動。</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>蘋果有線視訊來源參數無效。</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>蘋果有線推流視訊來源尚未停止。</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>無法建立蘋果有線推流視訊執行緒。</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>蘋果有線推流編碼參數無效。</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>蘋果有線推流請求無效。</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>蘋果有線 H.264 編碼器尚未停止。</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>蘋果有線推流視訊來源尚未啟動。</translation>
    </message>
</context>
</TS>
