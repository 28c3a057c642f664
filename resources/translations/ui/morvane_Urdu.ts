<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ur" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>کوئی مائیکروفون نہیں</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>تمام میڈیا یا تو عمودی ہو یا سب افقی۔</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>چلتی ہوئی ویڈیو حذف نہیں کی جا سکتی۔</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>فون کی معلومات نہیں مل سکیں:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>ایک اور کاسٹ پہلے سے جاری ہے!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>کاسٹ کرنے کے لیے لاگ ان کریں۔</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>پہلے ہی 16:9 ہے۔</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>ویڈیو کی معلومات نہیں پڑھی جا سکیں۔ دیکھیں کہ فائل خراب تو نہیں!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>آڈیو/ویڈیو اسٹریم نہیں ملی۔ دیکھیں کہ فائل خراب تو نہیں!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>یہ ویڈیو فائل نہیں، چلائی نہیں جا سکتی!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>اوتار محفوظ نہیں ہو سکا۔</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>پہلے Video Account بند کر کے دوبارہ کوشش کریں۔ کاسٹ کامیاب ہونے پر اسے پھر کھولیں!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Douyin Live Studio سے iOS Screen Cast یا فون کیمرا ہٹائیں</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Kuaishou Live Studio سے iOS Screen Cast یا فون کیمرا ہٹائیں</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>پہلے Aisi Assistant بند کریں، پھر Apple وائرڈ کاسٹ آن کریں</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>دیکھیں کہ فون ایپ میں لاگ ان ہے، پھر "کاسٹ کی اجازت دیں" دبائیں</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>براہ کرم پہلے لاگ ان کریں۔</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>کوئی آڈیو آؤٹ پٹ نہیں۔ ہیڈفون یا اسپیکر لگائیں</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>اسکرین کا سائز نہیں ملا۔ دو مانیٹر ہوں تو مرکزی اسکرین منتخب کریں۔</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>شروع نہیں ہو سکا۔ آڈیو/ویڈیو ڈرائیور اپ ڈیٹ کر کے دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>installer_x64.exe سے ٹکراؤ! ٹاسک مینیجر میں بند کر کے دوبارہ کاسٹ کریں</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>usbmuxd سے تصادم! یہ iPhone کو روکے ہوئے ہے۔ ٹرمینل میں [sudo systemctl stop usbmuxd] سے اسے بند کریں؛ پھر کاسٹنگ خود بخود شروع ہو جائے گی</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>یہ صارف فون کا USB آلہ %1 استعمال نہیں کر سکتا۔ رسائی کا قاعدہ %2 میں لکھا گیا ہے۔ منتظم کے طور پر نیچے دیا گیا قاعدہ %3 کے نام سے محفوظ کریں، پھر فون نکال کر دوبارہ لگائیں:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>WhatsApp گروپ، ای میل یا ایپ لنک نہیں مل سکا۔ نیٹ ورک دیکھیں!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>یہ فائل فارمیٹ معاون نہیں</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>ڈیوائس منقطع ہو گئی۔ دوبارہ لگا کر کوشش کریں۔</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>نیٹ ورک سست ہے۔ کنکشن دیکھیں۔</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>USB ڈی بگنگ آن ہے! اسے بند کر کے کیبل دوبارہ لگائیں</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>کنکشن کا وقت ختم۔ دوبارہ کوشش کریں! بار بار ہو تو فون ری اسٹارٹ کریں</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>اطلاع</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>تصدیق</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>منسوخ</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>پلے بیک ونڈو بند کریں؟</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>کاسٹ روکیں؟</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>لاگ ان نہیں</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Morvane کی تمام سہولتوں کے لیے لاگ ان کریں۔</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>سسٹم ٹرے میں چھوٹا کریں</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>باہر نکلیں</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>ٹھیک ہے</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>کیمرا آن ہے</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>کیمرا بند ہے</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>معیار بدلیں</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Morvane ایپ ڈاؤن لوڈ کرنے کے لیے فون سے اسکین کریں</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>ایپ ڈاؤن لوڈ کرنے کے لیے اسکین کریں</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>ویب سائٹ سے ڈاؤن لوڈ</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
جملہ حقوق محفوظ ہیں</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>بند کریں</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>میرا اکاؤنٹ</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>دعوتی لنک:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>ای میل:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>سائن آؤٹ</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>لنک کاپی کریں</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>تکنیکی مدد</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>WhatsApp گروپ میں شامل ہونے کے لیے اسکین کریں</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>آن لائن مدد</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>ہماری ٹیم فوراً جواب دیتی ہے</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>رابطہ ای میل</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>مدد</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>مشورہ: نئے ورژن اور مفید باتوں کے لیے گروپ میں شامل ہوں</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>انگریزی</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>آسان چینی</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>روایتی چینی</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>انڈونیشیائی</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>مالے</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>تھائی</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>ویتنامی</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>فلپائنی</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>برمی</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>ہسپانوی</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>پرتگالی</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>عربی</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>جاپانی</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>ترکی</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>اطالوی</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>جرمن</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>فرانسیسی</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>کوریائی</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>روسی</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>پولش</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>ڈچ</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>ہندی</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>اردو</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>بنگالی</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>فارسی</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>ترتیبات</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>طے شدہ بحال کریں</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>ہمیشہ اوپر</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>بند کرتے وقت پوچھیں</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>ورچوئل کیمرا کی طے شدہ حالت:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>کیمرا کا نام:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>کیمرا کا نام لاگو ہو گیا</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>مائیک کی آواز</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>شور میں کمی</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>لائیو موڈ</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>کال موڈ</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>کاسٹ ترتیبات</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>طے شدہ ریزولوشن</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>عام</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>اعلیٰ</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>الٹرا</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>تیز نیٹ ورک درکار ہے</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>زیادہ سے زیادہ فریم ریٹ</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>وائرلیس کاسٹ ریزولوشن</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>نیٹ ورک کمزور ہو تو کیبل استعمال کریں</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>شارٹ کٹ</translation>
    </message>
    <message>
        <source>开</source>
        <translation>آن</translation>
    </message>
    <message>
        <source>关</source>
        <translation>بند</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>یہ موڈ صرف ویڈیو/وائس کال کے لیے ہے۔ لائیو اسٹریم میں آواز خراب ہو سکتی ہے! پھر بھی بدلیں؟</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>یہ موڈ صرف لائیو اسٹریم کے لیے ہے۔ کال میں آواز خراب ہو سکتی ہے! پھر بھی بدلیں؟</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>سسٹم</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>مائیکروفون</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>کیمرا آن/بند</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>اسٹریم کریں</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>90° گھمائیں</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 آن/بند</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>آواز آن/بند</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>مائیک خاموش کریں</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>فریم ریٹ دکھائیں</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>مائیکروفون تازہ کریں</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>RTL</translation>
    </message>
</context>
</TS>
