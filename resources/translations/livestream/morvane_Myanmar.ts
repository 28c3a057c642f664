<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="my_MM" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>ထုတ်လွှင့်မှု ကင်းဗတ်စ်၏ အကျယ်နှင့် အမြင့်သည် 4096 အထိ အပေါင်း စုံကိန်းများ ဖြစ်ရမည်။</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Android Wi-Fi ဗီဒီယို ရင်းမြစ် ဆက်တင်များ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Android Wi-Fi ထုတ်လွှင့်မှု ဗီဒီယို ရင်းမြစ် မရပ်သေးပါ။</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Android Wi-Fi ထုတ်လွှင့်မှု ဗီဒီယို thread ကို ဖန်တီး၍ မရပါ။</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Android Wi-Fi ထုတ်လွှင့်မှု ကုဒ်သွင်း ဆက်တင်များ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Android Wi-Fi ထုတ်လွှင့်မှု တောင်းဆိုချက် မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Android Wi-Fi H.264 ကုဒ်သွင်းကိရိယာ မရပ်သေးပါ။</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Android Wi-Fi ထုတ်လွှင့်မှု ဗီဒီယို ရင်းမြစ် မစတင်ရသေးပါ။</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Android ကြိုးဖြင့် ဗီဒီယို ရင်းမြစ် ဆက်တင်များ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Android ကြိုးဖြင့် ထုတ်လွှင့်မှု ဗီဒီယို ရင်းမြစ် မရပ်သေးပါ။</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Android ကြိုးဖြင့် ထုတ်လွှင့်မှု ဗီဒီယို thread ကို ဖန်တီး၍ မရပါ။</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Android ကြိုးဖြင့် ထုတ်လွှင့်မှု ကုဒ်သွင်း ဆက်တင်များ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Android ကြိုးဖြင့် ထုတ်လွှင့်မှု တောင်းဆိုချက် မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Android ကြိုးဖြင့် H.264 ကုဒ်သွင်းကိရိယာ မရပ်သေးပါ။</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Android ကြိုးဖြင့် ထုတ်လွှင့်မှု ဗီဒီယို ရင်းမြစ် မစတင်ရသေးပါ။</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Apple Wi-Fi ဗီဒီယို ရင်းမြစ် ဆက်တင်များ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Apple Wi-Fi ထုတ်လွှင့်မှု ဗီဒီယို ရင်းမြစ် မရပ်သေးပါ။</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Apple Wi-Fi ထုတ်လွှင့်မှု ဗီဒီယို thread ကို ဖန်တီး၍ မရပါ။</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Apple Wi-Fi ထုတ်လွှင့်မှု ကုဒ်သွင်း ဆက်တင်များ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Apple Wi-Fi ထုတ်လွှင့်မှု တောင်းဆိုချက် မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Apple Wi-Fi H.264 ကုဒ်သွင်းကိရိယာ မရပ်သေးပါ။</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Apple Wi-Fi ထုတ်လွှင့်မှု ဗီဒီယို ရင်းမြစ် မစတင်ရသေးပါ။</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Apple ကြိုးဖြင့် ဗီဒီယို ရင်းမြစ် ဆက်တင်များ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Apple ကြိုးဖြင့် ထုတ်လွှင့်မှု ဗီဒီယို ရင်းမြစ် မရပ်သေးပါ။</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Apple ကြိုးဖြင့် ထုတ်လွှင့်မှု ဗီဒီယို thread ကို ဖန်တီး၍ မရပါ။</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Apple ကြိုးဖြင့် ထုတ်လွှင့်မှု ကုဒ်သွင်း ဆက်တင်များ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Apple ကြိုးဖြင့် ထုတ်လွှင့်မှု တောင်းဆိုချက် မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Apple ကြိုးဖြင့် H.264 ကုဒ်သွင်းကိရိယာ မရပ်သေးပါ။</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Apple ကြိုးဖြင့် ထုတ်လွှင့်မှု ဗီဒီယို ရင်းမြစ် မစတင်ရသေးပါ။</translation>
    </message>
</context>
</TS>
