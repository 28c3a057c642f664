<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bn_BD" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>স্ট্রিম সেটিংসের আউটপুট প্যারামিটার অবৈধ।</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>স্ট্রিম সেটিংস এখনও চালু হয়নি।</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>সংরক্ষিত স্ট্রিম প্রিসেট অবৈধ।</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>প্রিসেটের সীমা পূর্ণ হয়েছে। আগে অব্যবহৃত প্রিসেট মুছুন।</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>স্ট্রিম কী সংরক্ষণের জন্য খুব লম্বা।</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>স্ট্রিম কী এনক্রিপ্ট করা যায়নি; সেটিংস সংরক্ষিত হয়নি।</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>সংরক্ষিত স্ট্রিম কী অবৈধ।</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>বর্তমান ব্যবহারকারী সংরক্ষিত স্ট্রিম কী ডিক্রিপ্ট করতে পারছেন না।</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>স্ট্রিম সেটিংস সংরক্ষণ ব্যর্থ হয়েছে।</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>ডিফল্ট প্রিসেট</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>স্ট্রিম সেটিংস</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>নিজস্ব প্রিসেট</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>প্ল্যাটফর্মের নাম</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>সার্ভার</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>স্ট্রিম কী</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>স্ট্রিম কী দেখান</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>স্ট্রিম কী লুকান</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>প্রিসেট এই কম্পিউটারে সংরক্ষিত থাকে এবং যেকোনো সময় বদলানো বা মোছা যায়</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>সহজে চেনা যায় এমন নাম লিখুন</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>উদাহরণ: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> অথবা </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>স্ট্রিমিং প্ল্যাটফর্ম দেয়; সার্ভারের ঠিকানায় পূর্ণ পথ থাকলে খালি রাখা যায়।</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>প্রিসেট সংরক্ষণ</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>প্রিসেট হালনাগাদ</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>প্রিসেট মুছুন</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ নতুন</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>প্ল্যাটফর্মের নাম লিখুন।</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>প্ল্যাটফর্মের নাম ৮০ অক্ষরের বেশি হতে পারে না।</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>স্ট্রিম সার্ভারের ঠিকানা লিখুন।</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>সার্ভারের ঠিকানা খুব লম্বা।</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>সার্ভারের ঠিকানায় ফাঁকা জায়গা থাকতে পারে না।</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>একটি বৈধ rtmp:// বা rtmps:// ঠিকানা লিখুন।</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>এই নামে একটি প্রিসেট আছে। অন্য নাম দিন।</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>প্রিসেট সংরক্ষিত হয়েছে।</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>প্রিসেট হালনাগাদ হয়েছে।</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>প্রিসেট মোছা হয়েছে।</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>বর্তমান সেটিংস ব্যবহার করা যাবে, তবে সংরক্ষণ করা যাবে না।</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>"%1" প্রিসেট মুছবেন?</translation>
    </message>
</context>
</TS>
