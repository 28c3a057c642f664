<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bn_BD">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>মিডিয়া তালিকা</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>মিডিয়া তালিকা লুকান</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>মিডিয়া যোগ করুন</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>মিডিয়া মুছুন</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>উপরে সরান</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>নিচে সরান</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>সবার উপরে সরান</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>সবার নিচে সরান</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>ভিডিও ফাইল বাছুন</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>ভিডিও ফাইল (*.mp4);;সব ফাইল (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>বিরতি</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>চালান</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>একটি পুনরাবৃত্তি</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>তালিকা পুনরাবৃত্তি</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>কম্পিউটার থেকে বাছুন</translation>
    </message>
</context>
</TS>
