<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ur_PK">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>میڈیا فہرست</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>میڈیا فہرست چھپائیں</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>میڈیا شامل کریں</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>میڈیا حذف کریں</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>اوپر لے جائیں</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>نیچے لے جائیں</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>سب سے اوپر لے جائیں</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>سب سے نیچے لے جائیں</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>ویڈیو فائلیں منتخب کریں</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>ویڈیو فائلیں (*.mp4);;تمام فائلیں (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>موقوف کریں</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>چلائیں</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>ایک کو دہرائیں</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>فہرست دہرائیں</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>کمپیوٹر سے منتخب کریں</translation>
    </message>
</context>
</TS>
