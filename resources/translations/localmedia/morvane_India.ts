<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi_IN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>मीडिया सूची</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>मीडिया सूची छिपाएँ</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>मीडिया जोड़ें</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>मीडिया हटाएँ</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>ऊपर ले जाएँ</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>नीचे ले जाएँ</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>सबसे ऊपर ले जाएँ</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>सबसे नीचे ले जाएँ</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>वीडियो फ़ाइलें चुनें</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>वीडियो फ़ाइलें (*.mp4);;सभी फ़ाइलें (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>रोकें</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>चलाएँ</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>एक को दोहराएँ</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>सूची दोहराएँ</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>कंप्यूटर से चुनें</translation>
    </message>
</context>
</TS>
