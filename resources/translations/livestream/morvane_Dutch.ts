<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Breedte en hoogte van het streamcanvas moeten positieve even getallen tot 4096 zijn.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>De instellingen van de videobron Android wifi zijn ongeldig.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>De streamvideobron Android wifi is nog niet gestopt.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Kan de streamvideothread Android wifi niet maken.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>De coderingsinstellingen van de stream Android wifi zijn ongeldig.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Het streamverzoek Android wifi is ongeldig.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>De H.264-encoder Android wifi is nog niet gestopt.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>De streamvideobron Android wifi is nog niet gestart.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>De instellingen van de videobron Android via kabel zijn ongeldig.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>De streamvideobron Android via kabel is nog niet gestopt.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Kan de streamvideothread Android via kabel niet maken.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>De coderingsinstellingen van de stream Android via kabel zijn ongeldig.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Het streamverzoek Android via kabel is ongeldig.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>De H.264-encoder Android via kabel is nog niet gestopt.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>De streamvideobron Android via kabel is nog niet gestart.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>De instellingen van de videobron Apple wifi zijn ongeldig.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>De streamvideobron Apple wifi is nog niet gestopt.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Kan de streamvideothread Apple wifi niet maken.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>De coderingsinstellingen van de stream Apple wifi zijn ongeldig.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Het streamverzoek Apple wifi is ongeldig.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>De H.264-encoder Apple wifi is nog niet gestopt.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>De streamvideobron Apple wifi is nog niet gestart.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>De instellingen van de videobron Apple via kabel zijn ongeldig.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>De streamvideobron Apple via kabel is nog niet gestopt.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Kan de streamvideothread Apple via kabel niet maken.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>De coderingsinstellingen van de stream Apple via kabel zijn ongeldig.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Het streamverzoek Apple via kabel is ongeldig.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>De H.264-encoder Apple via kabel is nog niet gestopt.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>De streamvideobron Apple via kabel is nog niet gestart.</translation>
    </message>
</context>
</TS>
