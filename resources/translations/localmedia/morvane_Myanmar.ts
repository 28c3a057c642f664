<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="my_MM">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>မီဒီယာစာရင်း</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>မီဒီယာစာရင်းကို ဝှက်ရန်</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>မီဒီယာ ထည့်ရန်</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>မီဒီယာ ဖျက်ရန်</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>အပေါ်သို့ ရွှေ့ရန်</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>အောက်သို့ ရွှေ့ရန်</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>ထိပ်ဆုံးသို့ ရွှေ့ရန်</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>အောက်ဆုံးသို့ ရွှေ့ရန်</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>ဗီဒီယိုဖိုင်များ ရွေးရန်</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>ဗီဒီယိုဖိုင်များ (*.mp4);;ဖိုင်အားလုံး (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>ခေတ္တရပ်ရန်</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>ဖွင့်ရန်</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>တစ်ခုတည်း ထပ်ဖွင့်ရန်</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>စာရင်းလိုက် ထပ်ဖွင့်ရန်</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>ကွန်ပျူတာမှ ရွေးရန်</translation>
    </message>
</context>
</TS>
