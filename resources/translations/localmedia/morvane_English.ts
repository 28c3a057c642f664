<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Media list</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Hide media list</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Add media</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Delete media</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Move to top</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Move to bottom</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Choose video files</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Video files (*.mp4);;All files (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Repeat one</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Repeat list</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Choose from computer</translation>
    </message>
</context>
</TS>
