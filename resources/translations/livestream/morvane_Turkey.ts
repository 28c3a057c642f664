<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Yayın tuvalinin genişliği ve yüksekliği 4096'ya kadar pozitif çift sayılar olmalıdır.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Android Wi-Fi video kaynağı ayarları geçersiz.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Android Wi-Fi yayın video kaynağı henüz durmadı.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Android Wi-Fi yayın video iş parçacığı oluşturulamıyor.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Android Wi-Fi yayın kodlama ayarları geçersiz.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Android Wi-Fi yayın isteği geçersiz.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Android Wi-Fi H.264 kodlayıcısı henüz durmadı.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Android Wi-Fi yayın video kaynağı henüz başlamadı.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Kablolu Android video kaynağı ayarları geçersiz.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Kablolu Android yayın video kaynağı henüz durmadı.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Kablolu Android yayın video iş parçacığı oluşturulamıyor.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Kablolu Android yayın kodlama ayarları geçersiz.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Kablolu Android yayın isteği geçersiz.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Kablolu Android H.264 kodlayıcısı henüz durmadı.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Kablolu Android yayın video kaynağı henüz başlamadı.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Apple Wi-Fi video kaynağı ayarları geçersiz.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Apple Wi-Fi yayın video kaynağı henüz durmadı.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Apple Wi-Fi yayın video iş parçacığı oluşturulamıyor.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Apple Wi-Fi yayın kodlama ayarları geçersiz.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Apple Wi-Fi yayın isteği geçersiz.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Apple Wi-Fi H.264 kodlayıcısı henüz durmadı.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Apple Wi-Fi yayın video kaynağı henüz başlamadı.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Kablolu Apple video kaynağı ayarları geçersiz.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Kablolu Apple yayın video kaynağı henüz durmadı.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Kablolu Apple yayın video iş parçacığı oluşturulamıyor.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Kablolu Apple yayın kodlama ayarları geçersiz.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Kablolu Apple yayın isteği geçersiz.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Kablolu Apple H.264 kodlayıcısı henüz durmadı.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Kablolu Apple yayın video kaynağı henüz başlamadı.</translation>
    </message>
</context>
</TS>
