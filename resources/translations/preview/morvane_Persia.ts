<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>در حال پخش زنده...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>در حال پخش، برای توقف کلیک کنید</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>بلندگو بی‌صدا است</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>بی‌صدا کردن بلندگو</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>میکروفون بی‌صدا است</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>سنجاق نشده در بالا</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>سنجاق شده در بالا</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>قبلی</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>بعدی</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>برش به 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>بازنشانی</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>میزان صدا</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>تنظیمات بلندگو</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>بزرگ کردن</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>در حین پخش امکان‌پذیر نیست.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>عمودی 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>افقی 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>خروج از تمام‌صفحه</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>تمام‌صفحه</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>پایان نمایش صفحه</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>توقف پخش</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>پخش فعلی متوقف شود؟</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>تصویر رسانه هنوز آماده نیست؛ کمی بعد دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>ویدیوی رسانه شروع نشد؛ مطمئن شوید فایل در حال پخش است.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>رمزگذار H.264 شروع نشد.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>رمزگذار AAC شروع نشد.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>صدای پخش شروع نشد.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>میکروفون باز نشد؛ پخش زنده فقط صدای بازتاب صفحه را دارد.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>پخش شروع نشد.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>ویدیوی پخش شروع نشد.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>پخش دیگری از رمزگذار AAC استفاده می‌کند؛ ابتدا آن را متوقف کنید.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>صدای گوشی آماده نیست؛ اتصال را بررسی و دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>پخش دیگری از ضبط صدا استفاده می‌کند؛ ابتدا آن را متوقف کنید.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>پخش متوقف شد</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>شبکه ناپایدار است و اتصال دوباره ناموفق بود. پس از برقراری شبکه دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>زمان اتصال تمام شد؛ شبکه و نشانی پخش را بررسی کنید.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>سرور اتصال را رد کرد؛ نشانی، کلید و وضعیت پخش را بررسی کنید.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>سرور پخش در دسترس نیست؛ شبکه یا دیوار آتش را بررسی کنید.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>اتصال امن ناموفق بود؛ زمان سیستم و شبکه را بررسی کنید.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>پردازش ویدیو متوقف شد؛ تصویر را بررسی و دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>پردازش صدا متوقف شد؛ دستگاه‌های صوتی را بررسی و دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>سرور پخش را نپذیرفت؛ کلید و وضعیت پخش را بررسی کنید.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>اتصال پخش قطع شد؛ پس از برقراری شبکه دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>شبکه، نشانی پخش و کلید را بررسی و دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>توقف پخش (در حال اتصال)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>توقف پخش (زنده)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>توقف پخش (اتصال دوباره)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>در حال توقف پخش</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>پخش دوباره</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>نرخ فریم:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>در حال اتصال به سرور پخش...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>پخش شروع شد</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>شبکه قطع شد، در حال اتصال دوباره...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>در حال توقف پخش...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>تنظیمات بلندگو</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>تنظیمات میکروفون</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>بازخوانی میکروفون‌ها</translation>
    </message>
</context>
</TS>
