<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>कोई माइक्रोफ़ोन नहीं</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>सभी मीडिया या तो पोर्ट्रेट हों या सभी लैंडस्केप।</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>चल रहा वीडियो हटाया नहीं जा सकता।</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>फ़ोन की जानकारी नहीं मिल सकी:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>दूसरी कास्टिंग पहले से चल रही है!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>कास्ट करने के लिए लॉग इन करें।</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>पहले से 16:9 है।</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>वीडियो की जानकारी नहीं पढ़ी जा सकी। जाँचें कि फ़ाइल ख़राब तो नहीं!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>ऑडियो/वीडियो स्ट्रीम नहीं मिली। जाँचें कि फ़ाइल ख़राब तो नहीं!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>यह वीडियो फ़ाइल नहीं है, चलाई नहीं जा सकती!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>अवतार सहेजा नहीं जा सका।</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>पहले Video Account बंद करके फिर कोशिश करें। कास्ट सफल होने पर उसे दोबारा खोलें!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Douyin Live Studio से iOS Screen Cast या फ़ोन कैमरा हटाएँ</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Kuaishou Live Studio से iOS Screen Cast या फ़ोन कैमरा हटाएँ</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>पहले Aisi Assistant बंद करें, फिर Apple वायर्ड कास्टिंग चालू करें</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>जाँचें कि फ़ोन ऐप में लॉग इन है, फिर "कास्टिंग की अनुमति दें" पर टैप करें</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>कृपया पहले लॉग इन करें।</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>कोई ऑडियो आउटपुट नहीं मिला। हेडफ़ोन या स्पीकर लगाएँ</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>स्क्रीन का आकार नहीं मिला। दो मॉनिटर हों तो मुख्य स्क्रीन चुनें।</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>शुरू नहीं हो सका। ऑडियो/वीडियो ड्राइवर अपडेट करके फिर कोशिश करें।</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>installer_x64.exe से टकराव! टास्क मैनेजर में इसे बंद करके फिर से कास्ट करें</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>usbmuxd टकराव! यह iPhone को घेरे हुए है। टर्मिनल में [sudo systemctl stop usbmuxd] से इसे रोकें; फिर कास्टिंग अपने आप शुरू होगी</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>यह उपयोगकर्ता फ़ोन के USB डिवाइस %1 का उपयोग नहीं कर सकता। एक्सेस नियम %2 में लिखा गया है। व्यवस्थापक के रूप में नीचे दिए नियम को %3 के रूप में सहेजें, फिर फ़ोन को निकालकर दोबारा लगाएँ:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>WhatsApp ग्रुप, ईमेल या ऐप लिंक नहीं मिल सका। नेटवर्क जाँचें!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>यह फ़ाइल फ़ॉर्मेट समर्थित नहीं है</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>डिवाइस डिस्कनेक्ट हो गया। फिर से जोड़ें और दोबारा कोशिश करें।</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>नेटवर्क धीमा है। कनेक्शन जाँचें।</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>USB डीबगिंग चालू है! इसे बंद करके केबल फिर से लगाएँ</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>कनेक्शन का समय समाप्त। फिर कोशिश करें! बार-बार हो तो फ़ोन रीस्टार्ट करें</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>सूचना</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>पुष्टि करें</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>प्लेबैक विंडो बंद करें?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>कास्टिंग रोकें?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>लॉग इन नहीं है</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Morvane की सभी सुविधाओं के लिए लॉग इन करें।</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>सिस्टम ट्रे में छोटा करें</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>बाहर निकलें</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>समझ गया</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>कैमरा चालू है</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>कैमरा बंद है</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>क्वालिटी बदलें</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Morvane ऐप डाउनलोड करने के लिए फ़ोन से स्कैन करें</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>ऐप डाउनलोड करने के लिए स्कैन करें</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>वेबसाइट से डाउनलोड करें</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
सर्वाधिकार सुरक्षित</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>बंद करें</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>मेरा खाता</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>आमंत्रण लिंक:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>ईमेल:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>साइन आउट</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>लिंक कॉपी करें</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>तकनीकी सहायता</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>WhatsApp ग्रुप से जुड़ने के लिए स्कैन करें</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>ऑनलाइन सहायता</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>हमारी टीम तुरंत आपके सवालों का जवाब देती है</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>संपर्क ईमेल</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>सहायता</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>सुझाव: नए वर्ज़न और टिप्स के लिए ग्रुप से जुड़ें</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>अंग्रेज़ी</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>सरलीकृत चीनी</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>पारंपरिक चीनी</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>इंडोनेशियाई</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>मलय</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>थाई</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>वियतनामी</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>फ़िलिपीनो</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>बर्मी</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>स्पेनिश</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>पुर्तगाली</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>अरबी</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>जापानी</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>तुर्की</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>इतालवी</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>जर्मन</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>फ़्रेंच</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>कोरियाई</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>रूसी</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>पोलिश</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>डच</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>हिन्दी</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>उर्दू</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>बंगाली</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>फ़ारसी</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>सेटिंग्स</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>डिफ़ॉल्ट पर लौटाएँ</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>हमेशा ऊपर रखें</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>बंद करते समय पूछें</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>वर्चुअल कैमरा की डिफ़ॉल्ट स्थिति:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>कैमरे का नाम:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>कैमरे का नाम लागू हुआ</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>माइक्रोफ़ोन वॉल्यूम बदलें</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>शोर घटाना बदलें</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>लाइव मोड</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>कॉल मोड</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>कास्ट सेटिंग्स</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>डिफ़ॉल्ट रिज़ॉल्यूशन</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>सामान्य</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>हाई</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>अल्ट्रा</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>तेज़ नेटवर्क चाहिए</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>अधिकतम फ़्रेम रेट</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>वायरलेस कास्ट रिज़ॉल्यूशन</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>नेटवर्क कमज़ोर हो तो वायर्ड कनेक्शन चुनें</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>शॉर्टकट</translation>
    </message>
    <message>
        <source>开</source>
        <translation>चालू</translation>
    </message>
    <message>
        <source>关</source>
        <translation>बंद</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>यह मोड सिर्फ़ वीडियो/वॉइस कॉल के लिए है। लाइव स्ट्रीम में आवाज़ बिगड़ सकती है! फिर भी बदलें?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>यह मोड सिर्फ़ लाइव स्ट्रीम के लिए है। कॉल में आवाज़ बिगड़ सकती है! फिर भी बदलें?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>सिस्टम</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>माइक्रोफ़ोन</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>भाषा</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>कैमरा चालू/बंद</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>स्ट्रीम करें</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>90° घुमाएँ</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 चालू/बंद</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>आवाज़ चालू/बंद</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>माइक म्यूट करें</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>फ़्रेम रेट दिखाएँ</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>माइक्रोफ़ोन रीफ़्रेश करें</translation>
    </message>
</context>
</TS>
