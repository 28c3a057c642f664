<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Lista de contenido</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Ocultar lista de contenido</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Añadir contenido</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Eliminar contenido</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Subir</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Bajar</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Mover al principio</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Mover al final</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Elegir archivos de vídeo</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Archivos de vídeo (*.mp4);;Todos los archivos (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Repetir uno</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Repetir lista</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Elegir del ordenador</translation>
    </message>
</context>
</TS>
