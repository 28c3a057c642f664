<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bn" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>কোনো মাইক্রোফোন নেই</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>সব মিডিয়া হয় পোর্ট্রেট নয়তো সব ল্যান্ডস্কেপ হতে হবে।</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>চলমান ভিডিও মুছে ফেলা যাবে না।</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>ফোনের তথ্য পাওয়া যায়নি:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>আরেকটি কাস্ট ইতিমধ্যে চলছে!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>কাস্ট করতে লগ ইন করুন।</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>ইতিমধ্যে 16:9।</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>ভিডিওর তথ্য পড়া যায়নি। ফাইলটি নষ্ট কিনা দেখুন!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>অডিও/ভিডিও স্ট্রিম পাওয়া যায়নি। ফাইলটি নষ্ট কিনা দেখুন!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>এটি ভিডিও ফাইল নয়, চালানো যাবে না!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>অবতার সংরক্ষণ করা যায়নি।</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>আগে Video Account বন্ধ করে আবার চেষ্টা করুন। কাস্ট সফল হলে আবার খুলুন!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Douyin Live Studio থেকে iOS Screen Cast বা ফোন ক্যামেরা সরান</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Kuaishou Live Studio থেকে iOS Screen Cast বা ফোন ক্যামেরা সরান</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>আগে Aisi Assistant বন্ধ করুন, তারপর Apple তারযুক্ত কাস্ট চালু করুন</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>ফোনের অ্যাপে লগ ইন আছে কিনা দেখুন, তারপর "কাস্টের অনুমতি দিন" চাপুন</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>অনুগ্রহ করে আগে লগ ইন করুন।</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>অডিও আউটপুট ডিভাইস নেই। হেডফোন বা স্পিকার লাগান</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>স্ক্রিনের আকার পাওয়া যায়নি। দুটি মনিটর হলে প্রধান স্ক্রিন ঠিক করুন।</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>চালু করা যায়নি। অডিও/ভিডিও ড্রাইভার আপডেট করে আবার চেষ্টা করুন।</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>installer_x64.exe দ্বন্দ্ব! টাস্ক ম্যানেজারে বন্ধ করে আবার কাস্ট করুন</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>usbmuxd দ্বন্দ্ব! এটি iPhone দখল করে রেখেছে। টার্মিনালে [sudo systemctl stop usbmuxd] দিয়ে এটি বন্ধ করুন; তারপর কাস্টিং নিজে থেকেই শুরু হবে</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>এই ব্যবহারকারী ফোনের USB ডিভাইস %1 ব্যবহার করতে পারছেন না। অ্যাক্সেস নিয়মটি %2-এ লেখা হয়েছে। প্রশাসক হিসেবে নিচের নিয়মটি %3 নামে সংরক্ষণ করুন, তারপর ফোনটি খুলে আবার সংযুক্ত করুন:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>WhatsApp গ্রুপ, ইমেল বা অ্যাপের লিঙ্ক পাওয়া যায়নি। নেটওয়ার্ক দেখুন!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>এই ফাইল ফরম্যাট সমর্থিত নয়</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>ডিভাইস বিচ্ছিন্ন হয়েছে। আবার লাগিয়ে চেষ্টা করুন।</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>নেটওয়ার্ক ধীর। সংযোগ দেখুন।</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>USB ডিবাগিং চালু আছে! বন্ধ করে কেবল আবার লাগান</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>সংযোগের সময় শেষ। আবার চেষ্টা করুন! বারবার হলে ফোন রিস্টার্ট করুন</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>বিজ্ঞপ্তি</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>নিশ্চিত করুন</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>বাতিল</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>প্লেব্যাক উইন্ডো বন্ধ করবেন?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>কাস্ট বন্ধ করবেন?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>লগ ইন করা নেই</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Morvane-এর সব সুবিধা পেতে লগ ইন করুন।</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>সিস্টেম ট্রেতে ছোট করুন</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>প্রস্থান</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>বুঝেছি</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>ক্যামেরা চালু</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>ক্যামেরা বন্ধ</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>মান বদলান</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Morvane অ্যাপ ডাউনলোড করতে ফোন দিয়ে স্ক্যান করুন</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>অ্যাপ ডাউনলোড করতে স্ক্যান করুন</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>ওয়েবসাইট থেকে ডাউনলোড</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
সর্বস্বত্ব সংরক্ষিত</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>বন্ধ করুন</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>আমার অ্যাকাউন্ট</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>আমন্ত্রণ লিঙ্ক:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>ইমেল:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>সাইন আউট</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>লিঙ্ক কপি করুন</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>প্রযুক্তিগত সহায়তা</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>WhatsApp গ্রুপে যোগ দিতে স্ক্যান করুন</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>অনলাইন সহায়তা</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>আমাদের দল সঙ্গে সঙ্গে উত্তর দেয়</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>যোগাযোগের ইমেল</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>সহায়তা</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>টিপ: নতুন সংস্করণ ও টিপসের জন্য গ্রুপে যোগ দিন</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>ইংরেজি</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>সরলীকৃত চীনা</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>প্রথাগত চীনা</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>ইন্দোনেশীয়</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>মালয়</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>থাই</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>ভিয়েতনামী</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>ফিলিপিনো</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>বর্মী</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>স্প্যানিশ</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>পর্তুগিজ</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>আরবি</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>জাপানি</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>তুর্কি</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>ইতালীয়</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>জার্মান</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>ফরাসি</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>কোরীয়</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>রুশ</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>পোলিশ</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>ডাচ</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>হিন্দি</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>উর্দু</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>বাংলা</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>ফারসি</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>সেটিংস</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>ডিফল্টে ফেরান</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>সবসময় উপরে রাখুন</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>বন্ধের সময় জিজ্ঞেস করুন</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>ভার্চুয়াল ক্যামেরার ডিফল্ট:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>ক্যামেরার নাম:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>ক্যামেরার নাম প্রয়োগ হয়েছে</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>মাইক্রোফোনের ভলিউম</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>নয়েজ কমানো</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>লাইভ মোড</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>কল মোড</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>কাস্ট সেটিংস</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>ডিফল্ট রেজোলিউশন</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>সাধারণ</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>উচ্চ</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>আল্ট্রা</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>দ্রুত নেটওয়ার্ক দরকার</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>সর্বোচ্চ ফ্রেম রেট</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>ওয়্যারলেস কাস্ট রেজোলিউশন</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>নেটওয়ার্ক দুর্বল হলে তারযুক্ত সংযোগ ব্যবহার করুন</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>শর্টকাট</translation>
    </message>
    <message>
        <source>开</source>
        <translation>চালু</translation>
    </message>
    <message>
        <source>关</source>
        <translation>বন্ধ</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>এই মোড শুধু ভিডিও/ভয়েস কলের জন্য। লাইভে শব্দ বিগড়াতে পারে! তবুও বদলাবেন?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>এই মোড শুধু লাইভ স্ট্রিমের জন্য। কলে শব্দ বিগড়াতে পারে! তবুও বদলাবেন?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>সিস্টেম</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>মাইক্রোফোন</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>ভাষা</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>ক্যামেরা চালু/বন্ধ</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>স্ট্রিম করুন</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>90° ঘোরান</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 চালু/বন্ধ</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>শব্দ চালু/বন্ধ</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>মাইক মিউট</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>ফ্রেম রেট দেখান</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>মাইক্রোফোন রিফ্রেশ করুন</translation>
    </message>
</context>
</TS>
