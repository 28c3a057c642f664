<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="my_MM" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>ထုတ်လွှင့်မှုဆက်တင်၏ အထွက်ပါရာမီတာများ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>ထုတ်လွှင့်မှုဆက်တင်ကို မစတင်ရသေးပါ။</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>သိမ်းထားသော ထုတ်လွှင့်မှုပရီဆက်များ မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>ပရီဆက် အရေအတွက် ကန့်သတ်ချက်ပြည့်ပါပြီ။ မသုံးတော့သည်များကို အရင်ဖျက်ပါ။</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>စထရင်းကီး ရှည်လွန်း၍ မသိမ်းနိုင်ပါ။</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>စထရင်းကီးကို ကုဒ်ဝှက်၍မရပါ၊ ဆက်တင်ကို မသိမ်းရသေးပါ။</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>သိမ်းထားသော စထရင်းကီး မမှန်ကန်ပါ။</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>လက်ရှိအသုံးပြုသူသည် သိမ်းထားသော စထရင်းကီးကို ဖြေ၍မရပါ။</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>ထုတ်လွှင့်မှုဆက်တင် သိမ်းခြင်း မအောင်မြင်ပါ။</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>မူလပရီဆက်</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>ထုတ်လွှင့်မှုဆက်တင်</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>ကိုယ်ပိုင်ပရီဆက်များ</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>ပလက်ဖောင်းအမည်</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>ဆာဗာ</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>စထရင်းကီး</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>စထရင်းကီး ပြပါ</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>စထရင်းကီး ဖျောက်ပါ</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>ပရီဆက်များကို ဤကွန်ပျူတာတွင် သိမ်းထားပြီး အချိန်မရွေး ပြင်ဆင် သို့မဟုတ် ဖျက်နိုင်သည်</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>မှတ်မိလွယ်သော အမည်ထည့်ပါ</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>ဥပမာ: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> သို့မဟုတ် </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>ထုတ်လွှင့်ပလက်ဖောင်းက ပေးသည်၊ ဆာဗာလိပ်စာတွင် လမ်းကြောင်းအပြည့်ပါလျှင် ဗလာထားနိုင်သည်။</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>ပရီဆက် သိမ်းရန်</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>ပရီဆက် အပ်ဒိတ်လုပ်ရန်</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>ပရီဆက် ဖျက်ရန်</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ အသစ်</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1 ခု</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>ပလက်ဖောင်းအမည် ထည့်ပါ။</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>ပလက်ဖောင်းအမည်သည် စာလုံး 80 ထက် မကျော်ရပါ။</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>ထုတ်လွှင့်ဆာဗာ လိပ်စာ ထည့်ပါ။</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>ဆာဗာလိပ်စာ ရှည်လွန်းသည်။</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>ဆာဗာလိပ်စာတွင် ကွက်လပ် မပါရပါ။</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>မှန်ကန်သော rtmp:// သို့မဟုတ် rtmps:// လိပ်စာ ထည့်ပါ။</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>ဤအမည်ဖြင့် ပရီဆက်ရှိပြီးဖြစ်သည်။ အခြားအမည် သုံးပါ။</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>ပရီဆက် သိမ်းပြီးပါပြီ။</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>ပရီဆက် အပ်ဒိတ်လုပ်ပြီးပါပြီ။</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>ပရီဆက် ဖျက်ပြီးပါပြီ။</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>လက်ရှိဆက်တင်ကို သုံးနိုင်သော်လည်း သိမ်း၍မရပါ။</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>ပရီဆက် "%1" ကို ဖျက်မလား။</translation>
    </message>
</context>
</TS>
