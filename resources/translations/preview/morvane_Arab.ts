<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_SA">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>جارٍ البث...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>جارٍ البث، انقر للإيقاف</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>السماعة مكتومة</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>كتم السماعة</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>الميكروفون مكتوم</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>غير مثبت في الأعلى</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>مثبت في الأعلى</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>السابق</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>التالي</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>قص إلى 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>إعادة تعيين</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>مستوى الصوت</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>إعدادات السماعة</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>غير ممكن أثناء البث.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>عمودي 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>أفقي 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>الخروج من ملء الشاشة</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>إنهاء عرض الشاشة</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>إيقاف البث</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>هل تريد إيقاف البث الحالي؟</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>صورة الوسائط غير جاهزة بعد، حاول بعد قليل.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>تعذر بدء فيديو الوسائط، تأكد من تشغيل الملف.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>تعذر بدء مُرمّز H.264.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>تعذر بدء مُرمّز AAC.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>تعذر بدء صوت البث.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>تعذّر فتح الميكروفون، لذا يتضمن البث صوت البث المنعكس فقط.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>تعذر بدء البث.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>تعذر بدء فيديو البث.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>بث آخر يستخدم مُرمّز AAC، أوقفه أولاً.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>صوت الهاتف غير جاهز، تحقق من الاتصال وحاول مرة أخرى.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>بث آخر يستخدم التقاط الصوت، أوقفه أولاً.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>توقف البث</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>الشبكة غير مستقرة وفشلت إعادة الاتصال. حاول بعد عودة الشبكة.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>انتهت مهلة الاتصال، تحقق من الشبكة وعنوان البث.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>رفض الخادم الاتصال، تحقق من العنوان والمفتاح وحالة البث.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>تعذر الوصول إلى خادم البث، تحقق من الشبكة أو الجدار الناري.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>فشل الاتصال الآمن، تحقق من وقت النظام والشبكة.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>توقفت معالجة الفيديو، تأكد من الصورة وحاول مجددًا.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>توقفت معالجة الصوت، تحقق من أجهزة الصوت وحاول مجددًا.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>لم يقبل الخادم البث، تحقق من المفتاح وحالة البث.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>انقطع اتصال البث، حاول بعد عودة الشبكة.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>تحقق من الشبكة وعنوان البث والمفتاح ثم حاول مجددًا.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>إيقاف البث (جارٍ الاتصال)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>إيقاف البث (مباشر)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>إيقاف البث (إعادة الاتصال)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>جارٍ إيقاف البث</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>إعادة البث</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>معدل الإطارات:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>جارٍ الاتصال بخادم البث...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>بدأ البث</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>انقطعت الشبكة، جارٍ إعادة الاتصال...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>جارٍ إيقاف البث...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>إعدادات السماعة</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>إعدادات الميكروفون</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>تحديث الميكروفونات</translation>
    </message>
</context>
</TS>
