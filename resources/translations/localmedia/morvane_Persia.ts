<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>فهرست رسانه</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>پنهان کردن فهرست رسانه</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>افزودن رسانه</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>حذف رسانه</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>انتقال به بالا</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>انتقال به پایین</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>انتقال به ابتدا</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>انتقال به انتها</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>انتخاب فایل‌های ویدیویی</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>فایل‌های ویدیویی (*.mp4);;همه فایل‌ها (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>مکث</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>پخش</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>تکرار یکی</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>تکرار فهرست</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>انتخاب از رایانه</translation>
    </message>
</context>
</TS>
