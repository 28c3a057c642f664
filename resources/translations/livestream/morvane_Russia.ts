<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Ширина и высота холста трансляции должны быть положительными чётными числами не больше 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Недопустимые настройки видеоисточника Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Видеоисточник трансляции Android Wi-Fi ещё не остановлен.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Не удалось создать видеопоток трансляции Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Недопустимые настройки кодирования трансляции Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Недопустимый запрос трансляции Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Кодировщик H.264 Android Wi-Fi ещё не остановлен.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Видеоисточник трансляции Android Wi-Fi ещё не запущен.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Недопустимые настройки видеоисточника Android по кабелю.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Видеоисточник трансляции Android по кабелю ещё не остановлен.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Не удалось создать видеопоток трансляции Android по кабелю.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Недопустимые настройки кодирования трансляции Android по кабелю.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Недопустимый запрос трансляции Android по кабелю.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Кодировщик H.264 Android по кабелю ещё не остановлен.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Видеоисточник трансляции Android по кабелю ещё не запущен.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Недопустимые настройки видеоисточника Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Видеоисточник трансляции Apple Wi-Fi ещё не остановлен.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Не удалось создать видеопоток трансляции Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Недопустимые настройки кодирования трансляции Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Недопустимый запрос трансляции Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Кодировщик H.264 Apple Wi-Fi ещё не остановлен.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Видеоисточник трансляции Apple Wi-Fi ещё не запущен.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Недопустимые настройки видеоисточника Apple по кабелю.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Видеоисточник трансляции Apple по кабелю ещё не остановлен.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Не удалось создать видеопоток трансляции Apple по кабелю.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Недопустимые настройки кодирования трансляции Apple по кабелю.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Недопустимый запрос трансляции Apple по кабелю.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Кодировщик H.264 Apple по кабелю ещё не остановлен.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Видеоисточник трансляции Apple по кабелю ещё не запущен.</translation>
    </message>
</context>
</TS>
