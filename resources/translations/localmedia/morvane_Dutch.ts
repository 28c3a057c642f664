<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Medialijst</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Medialijst verbergen</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Media toevoegen</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Media verwijderen</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Omhoog verplaatsen</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Omlaag verplaatsen</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Bovenaan plaatsen</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Onderaan plaatsen</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Videobestanden kiezen</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Videobestanden (*.mp4);;Alle bestanden (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pauzeren</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Afspelen</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Eén herhalen</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Lijst herhalen</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Kiezen van computer</translation>
    </message>
</context>
</TS>
