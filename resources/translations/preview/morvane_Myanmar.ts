<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="my_MM">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>တိုက်ရိုက်ထုတ်လွှင့်နေသည်...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>ထုတ်လွှင့်နေသည်၊ ရပ်ရန် နှိပ်ပါ</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>စပီကာ အသံပိတ်ထားသည်</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>စပီကာ အသံပိတ်ရန်</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>မိုက်ခရိုဖုန်း အသံပိတ်ထားသည်</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>အပေါ်တွင် မတင်ထားပါ</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>အပေါ်တွင် တင်ထားသည်</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>ယခင်</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>နောက်တစ်ခု</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>16:9 သို့ ဖြတ်ရန်</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>ပြန်လည်သတ်မှတ်ရန်</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>အသံအတိုးအကျယ်</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>စပီကာ ဆက်တင်များ</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>အကြီးဆုံးချဲ့ရန်</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>ထုတ်လွှင့်နေစဉ် မလုပ်နိုင်ပါ။</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>ဒေါင်လိုက် 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>အလျားလိုက် 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>မျက်နှာပြင်အပြည့်မှ ထွက်ရန်</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>မျက်နှာပြင်အပြည့်</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>ကာစ်လုပ်ခြင်း ရပ်ရန်</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>ထုတ်လွှင့်ခြင်း ရပ်ရန်</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>လက်ရှိ ထုတ်လွှင့်မှုကို ရပ်မလား။</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>မီဒီယာပုံ မအဆင်သင့်သေးပါ၊ ခဏနေ ပြန်ကြိုးစားပါ။</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>မီဒီယာဗီဒီယို မစနိုင်ပါ၊ ဖိုင် ဖွင့်နေကြောင်း စစ်ပါ။</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>H.264 ကုဒ်ပြောင်းစက် မစနိုင်ပါ။</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>AAC ကုဒ်ပြောင်းစက် မစနိုင်ပါ။</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>ထုတ်လွှင့်မှု အသံ မစနိုင်ပါ။</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>မိုက်ခရိုဖုန်းကို ဖွင့်၍မရပါ။ စထရင်းတွင် ကတ်စ်အသံသာ ပါဝင်ပါသည်။</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>ထုတ်လွှင့်မှု မစနိုင်ပါ။</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>ထုတ်လွှင့်မှု ဗီဒီယို မစနိုင်ပါ။</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>အခြား ထုတ်လွှင့်မှုက AAC ကို သုံးနေသည်၊ အရင်ရပ်ပါ။</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>ဖုန်းအသံ မအဆင်သင့်ပါ၊ ချိတ်ဆက်မှု စစ်ပြီး ပြန်ကြိုးစားပါ။</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>အခြား ထုတ်လွှင့်မှုက အသံဖမ်းခြင်းကို သုံးနေသည်၊ အရင်ရပ်ပါ။</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>ထုတ်လွှင့်မှု ရပ်သွားသည်</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>ကွန်ရက် မတည်ငြိမ်၍ ပြန်ချိတ်မရပါ။ ကွန်ရက် ပြန်ရမှ ကြိုးစားပါ။</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>ချိတ်ဆက်ချိန် ကုန်သွားသည်၊ ကွန်ရက်နှင့် လိပ်စာ စစ်ပါ။</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>ဆာဗာက ချိတ်ဆက်မှုကို ငြင်းသည်၊ လိပ်စာ၊ ကီးနှင့် အခြေအနေ စစ်ပါ။</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>ထုတ်လွှင့်ဆာဗာ မရောက်နိုင်ပါ၊ ကွန်ရက် သို့ firewall စစ်ပါ။</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>လုံခြုံသော ချိတ်ဆက်မှု မအောင်မြင်ပါ၊ စနစ်အချိန်နှင့် ကွန်ရက် စစ်ပါ။</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>ဗီဒီယို လုပ်ဆောင်မှု ရပ်သွားသည်၊ ပုံ စစ်ပြီး ပြန်ကြိုးစားပါ။</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>အသံ လုပ်ဆောင်မှု ရပ်သွားသည်၊ အသံကိရိယာ စစ်ပြီး ပြန်ကြိုးစားပါ။</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>ဆာဗာက ထုတ်လွှင့်မှုကို လက်မခံပါ၊ ကီးနှင့် အခြေအနေ စစ်ပါ။</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>ထုတ်လွှင့် ချိတ်ဆက်မှု ပြတ်သွားသည်၊ ကွန်ရက် ပြန်ရမှ ကြိုးစားပါ။</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>ကွန်ရက်၊ လိပ်စာနှင့် ကီး စစ်ပြီး ပြန်ကြိုးစားပါ။</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>ရပ်ရန် (ချိတ်ဆက်နေသည်)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>ရပ်ရန် (ထုတ်လွှင့်နေသည်)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>ရပ်ရန် (ပြန်ချိတ်နေသည်)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>ရပ်နေသည်</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>ပြန်ထုတ်လွှင့်ရန်</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>ဖရိမ်နှုန်း:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>ဆာဗာသို့ ချိတ်ဆက်နေသည်...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>ထုတ်လွှင့်မှု စတင်ပြီ</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>ကွန်ရက် ပြတ်သွားသည်၊ ပြန်ချိတ်နေသည်...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>ရပ်နေသည်...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>စပီကာ ဆက်တင်များ</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>မိုက်ခရိုဖုန်း ဆက်တင်များ</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>မိုက်ခရိုဖုန်းများ ပြန်ရှာရန်</translation>
    </message>
</context>
</TS>
