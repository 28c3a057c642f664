<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Larghezza e altezza della tela di trasmissione devono essere numeri pari positivi fino a 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Le impostazioni della sorgente video Android Wi-Fi non sono valide.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>La sorgente video della trasmissione Android Wi-Fi non si è ancora fermata.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Impossibile creare il thread video della trasmissione Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Le impostazioni di codifica della trasmissione Android Wi-Fi non sono valide.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>La richiesta di trasmissione Android Wi-Fi non è valida.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Il codificatore H.264 Android Wi-Fi non si è ancora fermato.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>La sorgente video della trasmissione Android Wi-Fi non è stata avviata.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Le impostazioni della sorgente video Android via cavo non sono valide.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>La sorgente video della trasmissione Android via cavo non si è ancora fermata.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Impossibile creare il thread video della trasmissione Android via cavo.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Le impostazioni di codifica della trasmissione Android via cavo non sono valide.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>La richiesta di trasmissione Android via cavo non è valida.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Il codificatore H.264 Android via cavo non si è ancora fermato.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>La sorgente video della trasmissione Android via cavo non è stata avviata.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Le impostazioni della sorgente video Apple Wi-Fi non sono valide.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>La sorgente video della trasmissione Apple Wi-Fi non si è ancora fermata.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Impossibile creare il thread video della trasmissione Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Le impostazioni di codifica della trasmissione Apple Wi-Fi non sono valide.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>La richiesta di trasmissione Apple Wi-Fi non è valida.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Il codificatore H.264 Apple Wi-Fi non si è ancora fermato.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>La sorgente video della trasmissione Apple Wi-Fi non è stata avviata.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Le impostazioni della sorgente video Apple via cavo non sono valide.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>La sorgente video della trasmissione Apple via cavo non si è ancora fermata.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Impossibile creare il thread video della trasmissione Apple via cavo.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Le impostazioni di codifica della trasmissione Apple via cavo non sono valide.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>La richiesta di trasmissione Apple via cavo non è valida.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Il codificatore H.264 Apple via cavo non si è ancora fermato.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>La sorgente video della trasmissione Apple via cavo non è stata avviata.</translation>
    </message>
</context>
</TS>
