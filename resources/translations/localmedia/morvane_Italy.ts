<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Elenco contenuti</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Nascondi elenco contenuti</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Aggiungi contenuti</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Elimina contenuto</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Sposta su</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Sposta giù</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Sposta in cima</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Sposta in fondo</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Scegli file video</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>File video (*.mp4);;Tutti i file (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Riproduci</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Ripeti uno</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Ripeti elenco</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Scegli dal computer</translation>
    </message>
</context>
</TS>
