<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi_IN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>स्ट्रीमिंग हो रही है...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>स्ट्रीमिंग हो रही है, रोकने के लिए क्लिक करें</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>स्पीकर म्यूट है</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>स्पीकर म्यूट करें</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>माइक्रोफ़ोन म्यूट है</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>ऊपर पिन नहीं</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>ऊपर पिन किया गया</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>पिछला</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>अगला</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>16:9 में काटें</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>रीसेट</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>वॉल्यूम</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>स्पीकर सेटिंग्स</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>बड़ा करें</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>स्ट्रीमिंग के दौरान संभव नहीं।</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>पोर्ट्रेट 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>लैंडस्केप 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>फ़ुल स्क्रीन से बाहर</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>फ़ुल स्क्रीन</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>कास्टिंग बंद करें</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>स्ट्रीमिंग रोकें</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>मौजूदा स्ट्रीम रोकें?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>मीडिया चित्र अभी तैयार नहीं है, थोड़ी देर बाद फिर कोशिश करें।</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>मीडिया वीडियो शुरू नहीं हो सका, पक्का करें कि फ़ाइल चल रही है।</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>H.264 एन्कोडर शुरू नहीं हो सका।</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>AAC एन्कोडर शुरू नहीं हो सका।</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>स्ट्रीम की आवाज़ शुरू नहीं हो सकी।</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>माइक्रोफ़ोन नहीं खुल सका; स्ट्रीम में केवल कास्ट की आवाज़ है।</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>स्ट्रीम शुरू नहीं हो सकी।</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>स्ट्रीम का वीडियो शुरू नहीं हो सका।</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>दूसरी स्ट्रीम AAC एन्कोडर इस्तेमाल कर रही है, पहले उसे रोकें।</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>फ़ोन की आवाज़ तैयार नहीं है, कनेक्शन जांचकर फिर कोशिश करें।</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>दूसरी स्ट्रीम ऑडियो कैप्चर इस्तेमाल कर रही है, पहले उसे रोकें।</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>स्ट्रीमिंग रुक गई</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>नेटवर्क अस्थिर है, फिर से जुड़ना विफल रहा। नेटवर्क लौटने पर कोशिश करें।</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>कनेक्शन का समय समाप्त, नेटवर्क और स्ट्रीम पता जांचें।</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>सर्वर ने कनेक्शन अस्वीकार किया, पता, कुंजी और लाइव स्थिति जांचें।</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>स्ट्रीम सर्वर तक नहीं पहुंच सके, नेटवर्क या फ़ायरवॉल जांचें।</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>सुरक्षित कनेक्शन विफल, सिस्टम समय और नेटवर्क जांचें।</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>वीडियो प्रोसेसिंग रुक गई, चित्र जांचकर फिर कोशिश करें।</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>ऑडियो प्रोसेसिंग रुक गई, ऑडियो डिवाइस जांचकर फिर कोशिश करें।</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>सर्वर ने स्ट्रीम स्वीकार नहीं की, कुंजी और लाइव स्थिति जांचें।</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>स्ट्रीम कनेक्शन टूट गया, नेटवर्क लौटने पर कोशिश करें।</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>नेटवर्क, स्ट्रीम पता और कुंजी जांचकर फिर कोशिश करें।</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>स्ट्रीमिंग रोकें (कनेक्ट हो रहा है)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>स्ट्रीमिंग रोकें (लाइव)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>स्ट्रीमिंग रोकें (फिर से कनेक्ट)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>स्ट्रीम रुक रही है</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>फिर से स्ट्रीम करें</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>फ़्रेम दर:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>स्ट्रीम सर्वर से जुड़ रहा है...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>स्ट्रीमिंग शुरू हुई</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>नेटवर्क टूटा, फिर से जुड़ रहा है...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>स्ट्रीम रोकी जा रही है...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>स्पीकर सेटिंग्स</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>माइक्रोफ़ोन सेटिंग्स</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>माइक्रोफ़ोन रीफ़्रेश करें</translation>
    </message>
</context>
</TS>
