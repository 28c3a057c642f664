<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="my" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>မိုက် မရှိ</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>မီဒီယာအားလုံး ဒေါင်လိုက် သို့မဟုတ် အလျားလိုက် တစ်မျိုးတည်း ဖြစ်ရမည်။</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>ဖွင့်နေသော ဗီဒီယိုကို ဖျက်၍မရပါ။</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>ဖုန်းအချက်အလက် ရယူ၍မရပါ:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>အခြား ကာစ်လုပ်ခြင်း ရှိနေပါသည်!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>ကာစ်လုပ်ရန် ဝင်ရောက်ပါ။</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>16:9 ဖြစ်ပြီးသားပါ။</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>ဗီဒီယိုအချက်အလက် ဖတ်၍မရပါ။ ဖိုင်ပျက်နေသလား စစ်ဆေးပါ!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>အသံ/ဗီဒီယို စီးကြောင်း မတွေ့ပါ။ ဖိုင်ပျက်နေသလား စစ်ဆေးပါ!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>ဗီဒီယိုဖိုင် မဟုတ်၍ ဖွင့်၍မရပါ!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>ပရိုဖိုင်ပုံ သိမ်း၍မရပါ။</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Video Account ကို ပိတ်ပြီး ထပ်ကြိုးစားပါ။ ကာစ်အောင်မြင်ပြီးမှ ပြန်ဖွင့်ပါ!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Douyin Live Studio မှ iOS Screen Cast သို့မဟုတ် ဖုန်းကင်မရာကို ဖယ်ရှားပါ</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Kuaishou Live Studio မှ iOS Screen Cast သို့မဟုတ် ဖုန်းကင်မရာကို ဖယ်ရှားပါ</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Aisi Assistant ကို အရင်ပိတ်ပြီး Apple ကြိုးဖြင့် ကာစ်ကို ဖွင့်ပါ</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>ဖုန်းအက်ပ်တွင် ဝင်ထားသလား စစ်ပြီး "ကာစ်ခွင့်ပြုရန်" ကို နှိပ်ပါ</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>အရင် ဝင်ရောက်ပါ။</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>အသံထွက်ကိရိယာ မရှိပါ။ နားကြပ် သို့မဟုတ် စပီကာ တပ်ပါ</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>မျက်နှာပြင်အရွယ် ဖတ်၍မရပါ။ မော်နီတာနှစ်ခုဆိုလျှင် ပင်မမျက်နှာပြင် သတ်မှတ်ပါ။</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>စတင်၍မရပါ။ အသံ/ဗီဒီယို ဒရိုက်ဗာ အပ်ဒိတ်လုပ်ပြီး ထပ်ကြိုးစားပါ။</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>installer_x64.exe ပဋိပက္ခ! Task Manager တွင် ပိတ်ပြီး ပြန်ကာစ်ပါ</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>usbmuxd ပဋိပက္ခ! ၎င်းသည် iPhone ကို သိမ်းထားသည်။ terminal တွင် [sudo systemctl stop usbmuxd] ဖြင့် ရပ်ပါ၊ ထို့နောက် ကာစ့်သည် အလိုအလျောက် စတင်မည်</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>ဤအသုံးပြုသူသည် ဖုန်း၏ USB စက် %1 ကို အသုံးမပြုနိုင်ပါ။ ဝင်ရောက်ခွင့်စည်းမျဉ်းကို %2 တွင် ရေးထားသည်။ စီမံခန့်ခွဲသူအဖြစ် အောက်ပါစည်းမျဉ်းကို %3 အဖြစ် သိမ်းပြီး ဖုန်းကို ပြန်ဖြုတ်တပ်ပါ:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>WhatsApp အုပ်စု၊ အီးမေးလ် သို့မဟုတ် အက်ပ်လင့် ရယူ၍မရပါ။ ကွန်ရက် စစ်ဆေးပါ!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>ဤဖိုင်ပုံစံကို မပံ့ပိုးပါ</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>ကိရိယာ ချိတ်ဆက်မှု ပြတ်သွားသည်။ ပြန်တပ်ပြီး ထပ်ကြိုးစားပါ။</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>ကွန်ရက် နှေးနေသည်။ ချိတ်ဆက်မှု စစ်ဆေးပါ။</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>USB အမှားရှာခြင်း ဖွင့်ထားသည်! ပိတ်ပြီး ကြိုးကို ပြန်တပ်ပါ</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>ချိတ်ဆက်ချိန် ကုန်သွားသည်။ ထပ်ကြိုးစားပါ! ထပ်ဖြစ်ပါက ဖုန်းကို ပြန်စပါ</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>အသိပေးချက်</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>အတည်ပြု</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>ပယ်ဖျက်</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>ဖွင့်ပြသည့် ဝင်းဒိုးကို ပိတ်မလား?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>ကာစ်ကို ရပ်မလား?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>မဝင်ရသေးပါ</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Morvane လုပ်ဆောင်ချက်အားလုံး သုံးရန် ဝင်ရောက်ပါ။</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>စနစ်ဗန်းသို့ ချုံ့ရန်</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>ထွက်ရန်</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>နားလည်ပါပြီ</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>ကင်မရာ ဖွင့်ထားသည်</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>ကင်မရာ ပိတ်ထားသည်</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>အရည်အသွေး ပြောင်းရန်</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Morvane အက်ပ် ဒေါင်းလုဒ်ရန် ဖုန်းဖြင့် စကင်ဖတ်ပါ</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>အက်ပ် ဒေါင်းလုဒ်ရန် စကင်ဖတ်ပါ</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>ဝဘ်ဆိုက်မှ ဒေါင်းလုဒ်</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
မူပိုင်ခွင့်များ ရယူထားသည်</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>ပိတ်ရန်</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>ကျွန်ုပ်၏ အကောင့်</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>ဖိတ်ခေါ်လင့်:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>အီးမေးလ်:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>ထွက်ရန်</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>လင့်ကူးရန်</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>နည်းပညာ အကူအညီ</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>WhatsApp အုပ်စုဝင်ရန် စကင်ဖတ်ပါ</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>အွန်လိုင်း အကူအညီ</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>ကျွန်ုပ်တို့အဖွဲ့က ချက်ချင်း ဖြေကြားပေးပါမည်</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>ဆက်သွယ်ရန် အီးမေးလ်</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>အကူအညီ</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>အကြံပြုချက်: ဗားရှင်းသစ်သတင်းနှင့် အသုံးပြုနည်းများအတွက် အုပ်စုဝင်ပါ</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>အင်္ဂလိပ်</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>တရုတ် (ရိုးရှင်း)</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>တရုတ် (ရိုးရာ)</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>အင်ဒိုနီးရှား</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>မလေး</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>ထိုင်း</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>ဗီယက်နမ်</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>ဖိလစ်ပိုင်</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>မြန်မာ</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>စပိန်</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>ပေါ်တူဂီ</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>အာရပ်</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>ဂျပန်</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>တူရကီ</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>အီတလီ</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>ဂျာမန်</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>ပြင်သစ်</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>ကိုရီးယား</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>ရုရှ</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>ပိုလန်</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>ဒတ်ခ်ျ</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>ဟိန္ဒီ</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>အူရဒူ</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>ဘင်္ဂါလီ</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>ပါရှန်</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>ဆက်တင်များ</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>မူလအတိုင်း ပြန်ထားရန်</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>အမြဲ အပေါ်တွင်</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>ပိတ်သည့်အခါ မေးရန်</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>ဗာချွယ်ကင်မရာ မူလအခြေအနေ:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>ကင်မရာအမည်:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>ကင်မရာအမည် အသုံးပြုပြီး</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>မိုက်အသံ ချိန်ရန်</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>ဆူညံသံလျှော့ချမှု ချိန်ရန်</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>တိုက်ရိုက်မုဒ်</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>ဖုန်းခေါ်မုဒ်</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>ကာစ် ဆက်တင်</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>မူလ ရုပ်ထွက်</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>ပုံမှန်</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>မြင့်</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>အမြင့်ဆုံး</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>မြန်သော ကွန်ရက် လိုအပ်သည်</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>အများဆုံး ဖရိမ်နှုန်း</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>ကြိုးမဲ့ ကာစ် ရုပ်ထွက်</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>ကွန်ရက် မကောင်းလျှင် ကြိုးဖြင့် ချိတ်ပါ</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>ဖြတ်လမ်းများ</translation>
    </message>
    <message>
        <source>开</source>
        <translation>ဖွင့်</translation>
    </message>
    <message>
        <source>关</source>
        <translation>ပိတ်</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>ဤမုဒ်သည် ဗီဒီယို/အသံ ခေါ်ဆိုမှုအတွက်သာ ဖြစ်သည်။ တိုက်ရိုက်ထုတ်လွှင့်ရာတွင် အသံ ချို့ယွင်းနိုင်သည်! ပြောင်းမလား?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>ဤမုဒ်သည် တိုက်ရိုက်ထုတ်လွှင့်မှုအတွက်သာ ဖြစ်သည်။ ခေါ်ဆိုမှုတွင် အသံ ချို့ယွင်းနိုင်သည်! ပြောင်းမလား?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>စနစ်</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>မိုက်ခရိုဖုန်း</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>ဘာသာစကား</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>ကင်မရာ ဖွင့်/ပိတ်</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>ထုတ်လွှင့်ရန်</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>90° လှည့်ရန်</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 ဖွင့်/ပိတ်</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>အသံ ဖွင့်/ပိတ်</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>မိုက်ကို အသံပိတ်</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>ဖရိမ်နှုန်း ပြရန်</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>မိုက်ခရိုဖုန်းများ ပြန်စစ်ရန်</translation>
    </message>
</context>
</TS>
