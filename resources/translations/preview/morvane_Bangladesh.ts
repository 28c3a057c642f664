<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bn_BD">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>স্ট্রিমিং চলছে...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>স্ট্রিমিং চলছে, থামাতে ক্লিক করুন</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>স্পিকার নিঃশব্দ</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>স্পিকার নিঃশব্দ করুন</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>মাইক্রোফোন নিঃশব্দ</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>উপরে পিন করা নেই</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>উপরে পিন করা</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>আগের</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>পরের</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>16:9 এ কাটুন</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>রিসেট</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>ভলিউম</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>স্পিকার সেটিংস</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>বড় করুন</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>স্ট্রিমিং চলাকালীন সম্ভব নয়।</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>পোর্ট্রেট 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>ল্যান্ডস্কেপ 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>ফুল স্ক্রিন থেকে বের হন</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>ফুল স্ক্রিন</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>কাস্টিং বন্ধ করুন</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>স্ট্রিমিং থামান</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>বর্তমান স্ট্রিম থামাবেন?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>মিডিয়ার ছবি এখনও প্রস্তুত নয়, একটু পরে আবার চেষ্টা করুন।</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>মিডিয়া ভিডিও চালু হয়নি, ফাইলটি চলছে কিনা দেখুন।</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>H.264 এনকোডার চালু হয়নি।</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>AAC এনকোডার চালু হয়নি।</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>স্ট্রিমের শব্দ চালু হয়নি।</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>মাইক্রোফোন খোলা যায়নি; স্ট্রিমে শুধু কাস্টের শব্দ থাকবে।</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>স্ট্রিম চালু হয়নি।</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>স্ট্রিমের ভিডিও চালু হয়নি।</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>অন্য একটি স্ট্রিম AAC এনকোডার ব্যবহার করছে, আগে সেটি থামান।</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>ফোনের শব্দ প্রস্তুত নয়, সংযোগ দেখে আবার চেষ্টা করুন।</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>অন্য একটি স্ট্রিম অডিও ক্যাপচার ব্যবহার করছে, আগে সেটি থামান।</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>স্ট্রিমিং থেমেছে</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>নেটওয়ার্ক অস্থির, পুনরায় সংযোগ ব্যর্থ। নেটওয়ার্ক ফিরলে আবার চেষ্টা করুন।</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>সংযোগের সময় শেষ, নেটওয়ার্ক ও স্ট্রিম ঠিকানা দেখুন।</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>সার্ভার সংযোগ প্রত্যাখ্যান করেছে, ঠিকানা, কী ও লাইভ অবস্থা দেখুন।</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>স্ট্রিম সার্ভারে পৌঁছানো যাচ্ছে না, নেটওয়ার্ক বা ফায়ারওয়াল দেখুন।</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>নিরাপদ সংযোগ ব্যর্থ, সিস্টেমের সময় ও নেটওয়ার্ক দেখুন।</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>ভিডিও প্রক্রিয়া থেমেছে, ছবি দেখে আবার চেষ্টা করুন।</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>অডিও প্রক্রিয়া থেমেছে, অডিও ডিভাইস দেখে আবার চেষ্টা করুন।</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>সার্ভার স্ট্রিম গ্রহণ করেনি, কী ও লাইভ অবস্থা দেখুন।</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>স্ট্রিম সংযোগ বিচ্ছিন্ন, নেটওয়ার্ক ফিরলে আবার চেষ্টা করুন।</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>নেটওয়ার্ক, স্ট্রিম ঠিকানা ও কী দেখে আবার চেষ্টা করুন।</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>স্ট্রিমিং থামান (সংযোগ হচ্ছে)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>স্ট্রিমিং থামান (লাইভ)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>স্ট্রিমিং থামান (পুনঃসংযোগ)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>স্ট্রিম থামছে</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>আবার স্ট্রিম করুন</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>ফ্রেম রেট:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>স্ট্রিম সার্ভারে সংযোগ হচ্ছে...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>স্ট্রিমিং শুরু হয়েছে</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>নেটওয়ার্ক বিচ্ছিন্ন, আবার সংযোগ হচ্ছে...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>স্ট্রিম থামানো হচ্ছে...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>স্পিকার সেটিংস</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>মাইক্রোফোন সেটিংস</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>মাইক্রোফোন রিফ্রেশ করুন</translation>
    </message>
</context>
</TS>
