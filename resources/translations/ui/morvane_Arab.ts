<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>لا يوجد ميكروفون</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>يجب أن تكون جميع الوسائط عمودية أو جميعها أفقية.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>لا يمكن حذف فيديو قيد التشغيل.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>تعذّر جلب معلومات الهاتف:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>يوجد بث آخر قيد التشغيل!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>سجّل الدخول لبدء البث.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>النسبة 16:9 مضبوطة بالفعل.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>تعذّرت قراءة معلومات الفيديو. تحقق من سلامة الملف!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>لم يُعثر على صوت أو فيديو. تحقق من سلامة الملف!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>ليس ملف فيديو، لا يمكن تشغيله!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>تعذّر حفظ الصورة الشخصية.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>أغلق Video Account ثم أعد المحاولة. افتحه مجددًا بعد نجاح البث!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>احذف iOS Screen Cast أو كاميرا الهاتف من Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>احذف iOS Screen Cast أو كاميرا الهاتف من Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>أغلق Aisi Assistant أولًا، ثم فعّل البث السلكي من Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>تأكد من تسجيل الدخول في تطبيق الهاتف، ثم اضغط "السماح بالبث"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>يرجى تسجيل الدخول أولًا.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>لا يوجد جهاز إخراج صوت. وصّل سماعات أو مكبرات صوت</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>تعذّر معرفة حجم الشاشة. مع شاشتين، حدّد الشاشة الرئيسية.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>فشل التشغيل. حدّث برامج تشغيل الصوت والفيديو ثم أعد المحاولة.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>تعارض مع installer_x64.exe! أنهِه من مدير المهام ثم أعد البث</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>تعارض مع usbmuxd! إنه يستحوذ على جهاز iPhone. أوقفه من الطرفية بالأمر [sudo systemctl stop usbmuxd]، ثم يبدأ البث تلقائيًا</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>لا يستطيع هذا المستخدم استخدام جهاز USB الخاص بالهاتف %1. كُتبت قاعدة الوصول في %2. احفظ القاعدة أدناه بصلاحيات المسؤول باسم %3، ثم افصل الهاتف وأعد توصيله:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>تعذّر جلب مجموعة WhatsApp أو البريد أو رابط التطبيق. تحقق من الشبكة!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>صيغة الملف هذه غير مدعومة</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>انقطع اتصال الجهاز. أعد توصيله وحاول مجددًا.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>الشبكة بطيئة. تحقق من اتصالك.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>تصحيح USB مفعّل! أوقفه ثم أعد توصيل الكابل</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>انتهت مهلة الاتصال. أعد المحاولة! إن تكرر ذلك فأعد تشغيل الهاتف</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>تنبيه</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>تأكيد</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>إغلاق نافذة التشغيل؟</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>إيقاف البث؟</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>لم تسجّل الدخول</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>سجّل الدخول لاستخدام كل ميزات Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>تصغير إلى شريط النظام</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>إنهاء البرنامج</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>حسنًا</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>الكاميرا تعمل</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>الكاميرا متوقفة</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>تغيير الجودة</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>امسح بالهاتف لتنزيل تطبيق Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>امسح لتنزيل التطبيق</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>التنزيل من الموقع</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
جميع الحقوق محفوظة</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>حسابي</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>رابط الدعوة:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>البريد:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>تسجيل الخروج</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>نسخ الرابط</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>الدعم الفني</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>امسح للانضمام إلى مجموعة WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>الدعم المباشر</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>فريقنا يجيب عن أسئلتك فورًا</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>بريد التواصل</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>المساعدة</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>نصيحة: انضم إلى المجموعة لأحدث الإصدارات والنصائح</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>الإنجليزية</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>الصينية المبسطة</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>الصينية التقليدية</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>الإندونيسية</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>الملايوية</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>التايلاندية</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>الفيتنامية</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>الفلبينية</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>البورمية</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>الإسبانية</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>البرتغالية</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>العربية</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>اليابانية</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>التركية</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>الإيطالية</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>الألمانية</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>الفرنسية</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>الكورية</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>الروسية</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>البولندية</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>الهولندية</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>الهندية</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>الأردية</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>البنغالية</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>الفارسية</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>استعادة الافتراضي</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>دائمًا في المقدمة</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>السؤال عند الإغلاق</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>الكاميرا الافتراضية مبدئيًا:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>اسم الكاميرا:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>تم تطبيق الاسم</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>ضبط صوت الميكروفون</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>ضبط تقليل الضوضاء</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>وضع البث المباشر</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>وضع المكالمة</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>إعدادات البث</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>الدقة الافتراضية</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>عادية</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>عالية</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>فائقة</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>تتطلب شبكة سريعة</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>أقصى معدل إطارات</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>دقة البث اللاسلكي</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>إن كانت الشبكة ضعيفة فاستخدم الكابل</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>الاختصارات</translation>
    </message>
    <message>
        <source>开</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>关</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>هذا الوضع لمكالمات الفيديو والصوت فقط. قد يتعطل الصوت في البث المباشر! هل تريد التبديل؟</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>هذا الوضع للبث المباشر فقط. قد يتعطل الصوت في المكالمات! هل تريد التبديل؟</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>النظام</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>الميكروفون</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>تشغيل/إيقاف الكاميرا</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>بث</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>تدوير 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>تشغيل/إيقاف 16:9</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>تشغيل/إيقاف الصوت</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>كتم الميكروفون</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>إظهار معدل الإطارات</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>تحديث الميكروفونات</translation>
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
