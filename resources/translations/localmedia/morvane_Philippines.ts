<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil_PH">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Listahan ng media</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Itago ang listahan ng media</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Magdagdag ng media</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Burahin ang media</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Itaas</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Ibaba</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Ilipat sa pinakaitaas</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Ilipat sa pinakaibaba</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Pumili ng mga video file</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Mga video file (*.mp4);;Lahat ng file (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>I-pause</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>I-play</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Ulitin ang isa</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Ulitin ang listahan</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Pumili mula sa computer</translation>
    </message>
</context>
</TS>
