<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ur_PK">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>سٹریمنگ جاری ہے...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>سٹریمنگ جاری ہے، روکنے کے لیے کلک کریں</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>اسپیکر خاموش ہے</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>اسپیکر خاموش کریں</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>مائیک خاموش ہے</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>اوپر پن نہیں</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>اوپر پن ہے</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>پچھلا</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>اگلا</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>16:9 پر کاٹیں</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>ری سیٹ</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>آواز</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>اسپیکر کی ترتیبات</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>بڑا کریں</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>سٹریمنگ کے دوران ممکن نہیں۔</translation>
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
        <translation>فل اسکرین سے باہر</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>فل اسکرین</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>کاسٹنگ ختم کریں</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>سٹریمنگ روکیں</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>موجودہ سٹریم روکیں؟</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>میڈیا کی تصویر ابھی تیار نہیں، تھوڑی دیر بعد کوشش کریں۔</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>میڈیا ویڈیو شروع نہیں ہو سکی، یقینی بنائیں کہ فائل چل رہی ہے۔</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>H.264 انکوڈر شروع نہیں ہو سکا۔</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>AAC انکوڈر شروع نہیں ہو سکا۔</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>سٹریم کی آواز شروع نہیں ہو سکی۔</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>مائیکروفون نہیں کھل سکا؛ اسٹریم میں صرف کاسٹ کی آواز ہے۔</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>سٹریم شروع نہیں ہو سکی۔</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>سٹریم کی ویڈیو شروع نہیں ہو سکی۔</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>ایک اور سٹریم AAC انکوڈر استعمال کر رہی ہے، پہلے اسے روکیں۔</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>فون کی آواز تیار نہیں، کنکشن چیک کر کے دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>ایک اور سٹریم آواز کی ریکارڈنگ استعمال کر رہی ہے، پہلے اسے روکیں۔</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>سٹریمنگ رک گئی</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>نیٹ ورک غیر مستحکم ہے، دوبارہ جڑنا ناکام رہا۔ نیٹ ورک بحال ہونے پر کوشش کریں۔</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>کنکشن کا وقت ختم ہوا، نیٹ ورک اور سٹریم پتہ چیک کریں۔</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>سرور نے کنکشن رد کر دیا، پتہ، کلید اور لائیو حالت چیک کریں۔</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>سٹریم سرور تک رسائی نہیں، نیٹ ورک یا فائر وال چیک کریں۔</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>محفوظ کنکشن ناکام، سسٹم کا وقت اور نیٹ ورک چیک کریں۔</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>ویڈیو پروسیسنگ رک گئی، تصویر چیک کر کے دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>آڈیو پروسیسنگ رک گئی، آڈیو آلات چیک کر کے دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>سرور نے سٹریم قبول نہیں کی، کلید اور لائیو حالت چیک کریں۔</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>سٹریم کنکشن ٹوٹ گیا، نیٹ ورک بحال ہونے پر کوشش کریں۔</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>نیٹ ورک، سٹریم پتہ اور کلید چیک کر کے دوبارہ کوشش کریں۔</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>سٹریمنگ روکیں (جڑ رہا ہے)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>سٹریمنگ روکیں (لائیو)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>سٹریمنگ روکیں (دوبارہ جڑ رہا ہے)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>سٹریم رک رہی ہے</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>دوبارہ سٹریم کریں</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>فریم ریٹ:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>سٹریم سرور سے جڑ رہا ہے...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>سٹریمنگ شروع ہو گئی</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>نیٹ ورک ٹوٹ گیا، دوبارہ جڑ رہا ہے...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>سٹریم روکی جا رہی ہے...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>اسپیکر کی ترتیبات</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>مائیک کی ترتیبات</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>مائیک تازہ کریں</translation>
    </message>
</context>
</TS>
