<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi_IN" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>स्ट्रीम सेटिंग के आउटपुट पैरामीटर अमान्य हैं।</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>स्ट्रीम सेटिंग अभी शुरू नहीं हुई हैं।</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>सहेजे गए स्ट्रीम प्रीसेट अमान्य हैं।</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>प्रीसेट की सीमा पूरी हो गई है। पहले अनुपयोगी प्रीसेट हटाएँ।</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>स्ट्रीम कुंजी सहेजने के लिए बहुत लंबी है।</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>स्ट्रीम कुंजी एन्क्रिप्ट नहीं हो सकी; सेटिंग नहीं सहेजी गईं।</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>सहेजी गई स्ट्रीम कुंजी अमान्य है।</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>वर्तमान उपयोगकर्ता सहेजी गई स्ट्रीम कुंजी को डिक्रिप्ट नहीं कर सकता।</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>स्ट्रीम सेटिंग सहेजना विफल रहा।</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>डिफ़ॉल्ट प्रीसेट</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>स्ट्रीम सेटिंग</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>अपने प्रीसेट</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>प्लेटफ़ॉर्म का नाम</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>सर्वर</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>स्ट्रीम कुंजी</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>स्ट्रीम कुंजी दिखाएँ</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>स्ट्रीम कुंजी छिपाएँ</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>प्रीसेट इस कंप्यूटर पर सहेजे जाते हैं और कभी भी बदले या हटाए जा सकते हैं</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>पहचानने में आसान नाम लिखें</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>उदाहरण: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> या </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>स्ट्रीमिंग प्लेटफ़ॉर्म देता है; यदि सर्वर पते में पूरा पथ है तो खाली छोड़ सकते हैं।</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>प्रीसेट सहेजें</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>प्रीसेट अपडेट करें</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>प्रीसेट हटाएँ</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ नया</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>प्लेटफ़ॉर्म का नाम लिखें।</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>प्लेटफ़ॉर्म का नाम 80 वर्णों से अधिक नहीं हो सकता।</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>स्ट्रीम सर्वर का पता लिखें।</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>सर्वर का पता बहुत लंबा है।</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>सर्वर के पते में रिक्त स्थान नहीं हो सकते।</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>मान्य rtmp:// या rtmps:// पता लिखें।</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>इस नाम का प्रीसेट पहले से है। कोई दूसरा नाम चुनें।</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>प्रीसेट सहेजा गया।</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>प्रीसेट अपडेट हुआ।</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>प्रीसेट हटाया गया।</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>वर्तमान सेटिंग उपयोग की जा सकती हैं, पर सहेजी नहीं जा सकतीं।</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>प्रीसेट "%1" हटाएँ?</translation>
    </message>
</context>
</TS>
