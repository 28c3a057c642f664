<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi_IN" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>स्ट्रीम कैनवास की चौड़ाई और ऊँचाई 4096 तक की धनात्मक सम संख्याएँ होनी चाहिए।</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Android Wi-Fi वीडियो स्रोत की सेटिंग अमान्य हैं।</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Android Wi-Fi स्ट्रीम वीडियो स्रोत अभी बंद नहीं हुआ है।</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Android Wi-Fi स्ट्रीम वीडियो थ्रेड नहीं बनाया जा सका।</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Android Wi-Fi स्ट्रीम एन्कोडिंग सेटिंग अमान्य हैं।</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Android Wi-Fi स्ट्रीम अनुरोध अमान्य है।</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Android Wi-Fi H.264 एन्कोडर अभी बंद नहीं हुआ है।</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Android Wi-Fi स्ट्रीम वीडियो स्रोत अभी शुरू नहीं हुआ है।</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Android केबल वीडियो स्रोत की सेटिंग अमान्य हैं।</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Android केबल स्ट्रीम वीडियो स्रोत अभी बंद नहीं हुआ है।</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Android केबल स्ट्रीम वीडियो थ्रेड नहीं बनाया जा सका।</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Android केबल स्ट्रीम एन्कोडिंग सेटिंग अमान्य हैं।</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Android केबल स्ट्रीम अनुरोध अमान्य है।</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Android केबल H.264 एन्कोडर अभी बंद नहीं हुआ है।</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Android केबल स्ट्रीम वीडियो स्रोत अभी शुरू नहीं हुआ है।</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Apple Wi-Fi वीडियो स्रोत की सेटिंग अमान्य हैं।</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Apple Wi-Fi स्ट्रीम वीडियो स्रोत अभी बंद नहीं हुआ है।</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Apple Wi-Fi स्ट्रीम वीडियो थ्रेड नहीं बनाया जा सका।</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Apple Wi-Fi स्ट्रीम एन्कोडिंग सेटिंग अमान्य हैं।</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Apple Wi-Fi स्ट्रीम अनुरोध अमान्य है।</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Apple Wi-Fi H.264 एन्कोडर अभी बंद नहीं हुआ है।</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Apple Wi-Fi स्ट्रीम वीडियो स्रोत अभी शुरू नहीं हुआ है।</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Apple केबल वीडियो स्रोत की सेटिंग अमान्य हैं।</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Apple केबल स्ट्रीम वीडियो स्रोत अभी बंद नहीं हुआ है।</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Apple केबल स्ट्रीम वीडियो थ्रेड नहीं बनाया जा सका।</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Apple केबल स्ट्रीम एन्कोडिंग सेटिंग अमान्य हैं।</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Apple केबल स्ट्रीम अनुरोध अमान्य है।</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Apple केबल H.264 एन्कोडर अभी बंद नहीं हुआ है।</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Apple केबल स्ट्रीम वीडियो स्रोत अभी शुरू नहीं हुआ है।</translation>
    </message>
</context>
</TS>
