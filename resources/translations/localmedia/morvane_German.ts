<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Medienliste</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Medienliste ausblenden</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Medien hinzufügen</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Medien löschen</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>An den Anfang</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Ans Ende</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Videodateien auswählen</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Videodateien (*.mp4);;Alle Dateien (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Einzeln wiederholen</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Liste wiederholen</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Vom Computer auswählen</translation>
    </message>
</context>
</TS>
