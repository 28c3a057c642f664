<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>El ancho y el alto del lienzo de emisión deben ser números pares positivos de hasta 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>La configuración de la fuente de vídeo Android Wi-Fi no es válida.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>La fuente de vídeo de la emisión Android Wi-Fi aún no se ha detenido.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>No se puede crear el hilo de vídeo de la emisión Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>La configuración de codificación de la emisión Android Wi-Fi no es válida.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>La solicitud de emisión Android Wi-Fi no es válida.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>El codificador H.264 Android Wi-Fi aún no se ha detenido.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>La fuente de vídeo de la emisión Android Wi-Fi no se ha iniciado.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>La configuración de la fuente de vídeo Android por cable no es válida.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>La fuente de vídeo de la emisión Android por cable aún no se ha detenido.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>No se puede crear el hilo de vídeo de la emisión Android por cable.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>La configuración de codificación de la emisión Android por cable no es válida.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>La solicitud de emisión Android por cable no es válida.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>El codificador H.264 Android por cable aún no se ha detenido.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>La fuente de vídeo de la emisión Android por cable no se ha iniciado.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>La configuración de la fuente de vídeo Apple Wi-Fi no es válida.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>La fuente de vídeo de la emisión Apple Wi-Fi aún no se ha detenido.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>No se puede crear el hilo de vídeo de la emisión Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>La configuración de codificación de la emisión Apple Wi-Fi no es válida.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>La solicitud de emisión Apple Wi-Fi no es válida.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>El codificador H.264 Apple Wi-Fi aún no se ha detenido.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>La fuente de vídeo de la emisión Apple Wi-Fi no se ha iniciado.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>La configuración de la fuente de vídeo Apple por cable no es válida.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>La fuente de vídeo de la emisión Apple por cable aún no se ha detenido.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>No se puede crear el hilo de vídeo de la emisión Apple por cable.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>La configuración de codificación de la emisión Apple por cable no es válida.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>La solicitud de emisión Apple por cable no es válida.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>El codificador H.264 Apple por cable aún no se ha detenido.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>La fuente de vídeo de la emisión Apple por cable no se ha iniciado.</translation>
    </message>
</context>
</TS>
