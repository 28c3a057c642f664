<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Lista materiałów</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Ukryj listę materiałów</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Dodaj materiały</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Usuń materiał</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Przenieś w górę</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Przenieś w dół</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Przenieś na początek</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Przenieś na koniec</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Wybierz pliki wideo</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Pliki wideo (*.mp4);;Wszystkie pliki (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pauza</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Odtwórz</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Powtarzaj jeden</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Powtarzaj listę</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Wybierz z komputera</translation>
    </message>
</context>
</TS>
