<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>配信キャンバスの幅と高さは 4096 以下の正の偶数である必要があります。</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Android Wi-Fiの映像ソースの設定が無効です。</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Android Wi-Fiの配信映像ソースがまだ停止していません。</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Android Wi-Fiの配信映像スレッドを作成できません。</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Android Wi-Fiの配信エンコード設定が無効です。</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Android Wi-Fiの配信リクエストが無効です。</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Android Wi-Fiの H.264 エンコーダーがまだ停止していません。</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Android Wi-Fiの配信映像ソースがまだ開始されていません。</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Android 有線の映像ソースの設定が無効です。</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Android 有線の配信映像ソースがまだ停止していません。</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Android 有線の配信映像スレッドを作成できません。</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Android 有線の配信エンコード設定が無効です。</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Android 有線の配信リクエストが無効です。</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Android 有線の H.264 エンコーダーがまだ停止していません。</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Android 有線の配信映像ソースがまだ開始されていません。</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Apple Wi-Fiの映像ソースの設定が無効です。</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Apple Wi-Fiの配信映像ソースがまだ停止していません。</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Apple Wi-Fiの配信映像スレッドを作成できません。</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Apple Wi-Fiの配信エンコード設定が無効です。</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Apple Wi-Fiの配信リクエストが無効です。</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Apple Wi-Fiの H.264 エンコーダーがまだ停止していません。</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Apple Wi-Fiの配信映像ソースがまだ開始されていません。</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Apple 有線の映像ソースの設定が無効です。</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Apple 有線の配信映像ソースがまだ停止していません。</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Apple 有線の配信映像スレッドを作成できません。</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Apple 有線の配信エンコード設定が無効です。</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Apple 有線の配信リクエストが無効です。</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Apple 有線の H.264 エンコーダーがまだ停止していません。</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Apple 有線の配信映像ソースがまだ開始されていません。</translation>
    </message>
</context>
</TS>
