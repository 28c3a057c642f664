<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Szerokość i wysokość obszaru transmisji muszą być dodatnimi liczbami parzystymi nie większymi niż 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Ustawienia źródła wideo Android Wi-Fi są nieprawidłowe.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Źródło wideo transmisji Android Wi-Fi nie zostało jeszcze zatrzymane.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Nie można utworzyć wątku wideo transmisji Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Ustawienia kodowania transmisji Android Wi-Fi są nieprawidłowe.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Żądanie transmisji Android Wi-Fi jest nieprawidłowe.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Koder H.264 Android Wi-Fi nie został jeszcze zatrzymany.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Źródło wideo transmisji Android Wi-Fi nie zostało uruchomione.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Ustawienia źródła wideo Android przez kabel są nieprawidłowe.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Źródło wideo transmisji Android przez kabel nie zostało jeszcze zatrzymane.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Nie można utworzyć wątku wideo transmisji Android przez kabel.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Ustawienia kodowania transmisji Android przez kabel są nieprawidłowe.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Żądanie transmisji Android przez kabel jest nieprawidłowe.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Koder H.264 Android przez kabel nie został jeszcze zatrzymany.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Źródło wideo transmisji Android przez kabel nie zostało uruchomione.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Ustawienia źródła wideo Apple Wi-Fi są nieprawidłowe.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Źródło wideo transmisji Apple Wi-Fi nie zostało jeszcze zatrzymane.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Nie można utworzyć wątku wideo transmisji Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Ustawienia kodowania transmisji Apple Wi-Fi są nieprawidłowe.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Żądanie transmisji Apple Wi-Fi jest nieprawidłowe.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Koder H.264 Apple Wi-Fi nie został jeszcze zatrzymany.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Źródło wideo transmisji Apple Wi-Fi nie zostało uruchomione.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Ustawienia źródła wideo Apple przez kabel są nieprawidłowe.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Źródło wideo transmisji Apple przez kabel nie zostało jeszcze zatrzymane.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Nie można utworzyć wątku wideo transmisji Apple przez kabel.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Ustawienia kodowania transmisji Apple przez kabel są nieprawidłowe.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Żądanie transmisji Apple przez kabel jest nieprawidłowe.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Koder H.264 Apple przez kabel nie został jeszcze zatrzymany.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Źródło wideo transmisji Apple przez kabel nie zostało uruchomione.</translation>
    </message>
</context>
</TS>
