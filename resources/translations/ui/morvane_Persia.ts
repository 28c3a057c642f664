<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>بدون میکروفون</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>همه رسانه‌ها باید یا عمودی باشند یا همه افقی.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>ویدیوی در حال پخش را نمی‌توان حذف کرد.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>دریافت اطلاعات گوشی ممکن نشد:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>پخش دیگری در جریان است!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>برای پخش صفحه وارد شوید.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>از قبل 16:9 است.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>اطلاعات ویدیو خوانده نشد. بررسی کنید فایل خراب نباشد!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>جریان صدا یا تصویر پیدا نشد. بررسی کنید فایل خراب نباشد!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>فایل ویدیویی نیست، پخش ممکن نیست!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>ذخیره تصویر نمایه ممکن نشد.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>ابتدا Video Account را ببندید و دوباره تلاش کنید. پس از موفقیت پخش دوباره بازش کنید!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>iOS Screen Cast یا دوربین گوشی را از Douyin Live Studio حذف کنید</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>iOS Screen Cast یا دوربین گوشی را از Kuaishou Live Studio حذف کنید</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>ابتدا از Aisi Assistant خارج شوید، سپس پخش سیمی Apple را روشن کنید</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>بررسی کنید در برنامه گوشی وارد شده‌اید، سپس «اجازه پخش» را بزنید</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>لطفاً ابتدا وارد شوید.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>دستگاه خروجی صدا پیدا نشد. هدفون یا بلندگو وصل کنید</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>اندازه صفحه خوانده نشد. با دو نمایشگر، صفحه اصلی را تعیین کنید.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>راه‌اندازی ناموفق بود. درایورهای صدا و تصویر را به‌روز کنید و دوباره تلاش کنید.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>تداخل با installer_x64.exe! آن را در Task Manager ببندید و دوباره پخش کنید</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>تداخل با usbmuxd! این برنامه iPhone را در اختیار دارد. آن را در ترمینال با [sudo systemctl stop usbmuxd] متوقف کنید؛ سپس پخش خودکار آغاز می‌شود</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>این کاربر نمی‌تواند از دستگاه USB گوشی %1 استفاده کند. قاعده دسترسی در %2 نوشته شده است. به‌عنوان مدیر، قاعده زیر را با نام %3 ذخیره کنید و سپس گوشی را جدا و دوباره وصل کنید:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>گروه WhatsApp، ایمیل یا پیوند برنامه دریافت نشد. شبکه را بررسی کنید!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>این قالب فایل پشتیبانی نمی‌شود</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>اتصال دستگاه قطع شد. دوباره وصل کنید و تلاش کنید.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>شبکه کند است. اتصال را بررسی کنید.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>اشکال‌زدایی USB روشن است! آن را خاموش کنید و کابل را دوباره وصل کنید</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>زمان اتصال تمام شد. دوباره تلاش کنید! اگر تکرار شد گوشی را دوباره راه‌اندازی کنید</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>اعلان</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>تأیید</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>لغو</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>پنجره پخش بسته شود؟</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>پخش صفحه متوقف شود؟</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>وارد نشده‌اید</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>برای استفاده از همه امکانات Morvane وارد شوید.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>کوچک کردن به سینی سیستم</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>خروج از برنامه</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>متوجه شدم</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>دوربین روشن است</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>دوربین خاموش است</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>تغییر کیفیت</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>برای دانلود برنامه Morvane با گوشی اسکن کنید</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>برای دانلود برنامه اسکن کنید</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>دانلود از وب‌سایت</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
تمامی حقوق محفوظ است</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>حساب من</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>پیوند دعوت:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>ایمیل:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>خروج از حساب</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>کپی پیوند</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>پشتیبانی فنی</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>برای پیوستن به گروه WhatsApp اسکن کنید</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>پشتیبانی آنلاین</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>تیم ما بی‌درنگ پاسخ می‌دهد</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>ایمیل تماس</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>راهنما</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>نکته: برای خبر نسخه‌های جدید و ترفندها به گروه بپیوندید</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>انگلیسی</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>چینی ساده</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>چینی سنتی</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>اندونزیایی</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>مالایی</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>تایلندی</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>ویتنامی</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>فیلیپینی</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>برمه‌ای</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>اسپانیایی</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>پرتغالی</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>عربی</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>ژاپنی</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>ترکی</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>ایتالیایی</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>آلمانی</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>فرانسوی</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>کره‌ای</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>روسی</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>لهستانی</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>هلندی</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>هندی</translation>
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
        <translation>تنظیمات</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>بازگرداندن پیش‌فرض</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>همیشه در بالا</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>هنگام بستن بپرس</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>وضعیت پیش‌فرض دوربین مجازی:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>نام دوربین:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>نام دوربین اعمال شد</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>تنظیم صدای میکروفون</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>تنظیم کاهش نویز</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>حالت پخش زنده</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>حالت تماس</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>تنظیمات پخش</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>وضوح پیش‌فرض</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>معمولی</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>بالا</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>فوق‌العاده</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>شبکه سریع لازم است</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>بیشترین نرخ فریم</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>وضوح پخش بی‌سیم</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>اگر شبکه ضعیف است از کابل استفاده کنید</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>میان‌برها</translation>
    </message>
    <message>
        <source>开</source>
        <translation>روشن</translation>
    </message>
    <message>
        <source>关</source>
        <translation>خاموش</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>این حالت فقط برای تماس تصویری و صوتی است. در پخش زنده صدا ممکن است مختل شود! تغییر داده شود؟</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>این حالت فقط برای پخش زنده است. در تماس‌ها صدا ممکن است مختل شود! تغییر داده شود؟</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>سیستم</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>میکروفون</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>زبان</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>روشن/خاموش دوربین</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>پخش زنده</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>چرخش 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>روشن/خاموش 16:9</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>روشن/خاموش صدا</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>بی‌صدا کردن میکروفون</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>نمایش نرخ فریم</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>تازه‌سازی میکروفون‌ها</translation>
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
