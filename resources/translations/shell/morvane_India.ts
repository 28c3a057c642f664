<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>पुनर्स्थापित करें</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>बाहर निकलें</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>लॉग इन</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>और</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>छोटा करें</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>वर्ज़न:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>अपडेट जाँचें</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>मोबाइल ऐप</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>सहायता केंद्र</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>समुदाय</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>ईथरनेट</translation>
    </message>
    <message>
        <source>无线</source>
        <translation>वाई-फ़ाई</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>केबल</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>कनेक्शन की प्रतीक्षा</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>पहली कास्टिंग में थोड़ा समय लग सकता है, कृपया प्रतीक्षा करें</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>स्थानीय मीडिया</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>डिवाइस कनेक्ट करें</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: Morvane खोलें और इस कंप्यूटर का नाम चुनें</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: स्क्रीन मिररिंग में इस कंप्यूटर का नाम चुनें</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>फ़ोन और कंप्यूटर एक ही नेटवर्क पर हों</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>कैसे उपयोग करें? यहाँ क्लिक करें</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>मीडिया चुनने के लिए स्थानीय फ़ोल्डर देखें</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>फ़ोन ऐप खोलें</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>केबल लगाएँ</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>फ़ोन को उसकी USB केबल से कंप्यूटर से जोड़ें</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>शुरू करें</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>फ़ोन जुड़ते ही कास्टिंग अपने आप शुरू होती है</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>कास्टिंग बंद करने के लिए फ़ोन की केबल निकालें</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>PC：</source>
        <translation>PC:</translation>
    </message>
    <message>
        <source>IP：</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>WIFI：</source>
        <translation>Wi-Fi:</translation>
    </message>
</context>
</TS>
