<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Lista de multimédia</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Ocultar lista de multimédia</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Adicionar multimédia</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Eliminar multimédia</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Mover para cima</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Mover para baixo</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Mover para o início</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Mover para o fim</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Escolher ficheiros de vídeo</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Ficheiros de vídeo (*.mp4);;Todos os ficheiros (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Reproduzir</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Repetir um</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Repetir lista</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Escolher do computador</translation>
    </message>
</context>
</TS>
