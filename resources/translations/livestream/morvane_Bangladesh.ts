<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bn_BD" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>স্ট্রিম ক্যানভাসের প্রস্থ ও উচ্চতা 4096 পর্যন্ত ধনাত্মক জোড় সংখ্যা হতে হবে।</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Android Wi-Fi ভিডিও উৎসের সেটিংস অবৈধ।</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Android Wi-Fi স্ট্রিম ভিডিও উৎস এখনও বন্ধ হয়নি।</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Android Wi-Fi স্ট্রিম ভিডিও থ্রেড তৈরি করা যায়নি।</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Android Wi-Fi স্ট্রিম এনকোডিং সেটিংস অবৈধ।</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Android Wi-Fi স্ট্রিম অনুরোধ অবৈধ।</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Android Wi-Fi H.264 এনকোডার এখনও বন্ধ হয়নি।</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Android Wi-Fi স্ট্রিম ভিডিও উৎস এখনও চালু হয়নি।</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Android কেবল ভিডিও উৎসের সেটিংস অবৈধ।</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Android কেবল স্ট্রিম ভিডিও উৎস এখনও বন্ধ হয়নি।</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Android কেবল স্ট্রিম ভিডিও থ্রেড তৈরি করা যায়নি।</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Android কেবল স্ট্রিম এনকোডিং সেটিংস অবৈধ।</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Android কেবল স্ট্রিম অনুরোধ অবৈধ।</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Android কেবল H.264 এনকোডার এখনও বন্ধ হয়নি।</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Android কেবল স্ট্রিম ভিডিও উৎস এখনও চালু হয়নি।</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Apple Wi-Fi ভিডিও উৎসের সেটিংস অবৈধ।</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Apple Wi-Fi স্ট্রিম ভিডিও উৎস এখনও বন্ধ হয়নি।</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Apple Wi-Fi স্ট্রিম ভিডিও থ্রেড তৈরি করা যায়নি।</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Apple Wi-Fi স্ট্রিম এনকোডিং সেটিংস অবৈধ।</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Apple Wi-Fi স্ট্রিম অনুরোধ অবৈধ।</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Apple Wi-Fi H.264 এনকোডার এখনও বন্ধ হয়নি।</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Apple Wi-Fi স্ট্রিম ভিডিও উৎস এখনও চালু হয়নি।</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Apple কেবল ভিডিও উৎসের সেটিংস অবৈধ।</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Apple কেবল স্ট্রিম ভিডিও উৎস এখনও বন্ধ হয়নি।</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Apple কেবল স্ট্রিম ভিডিও থ্রেড তৈরি করা যায়নি।</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Apple কেবল স্ট্রিম এনকোডিং সেটিংস অবৈধ।</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Apple কেবল স্ট্রিম অনুরোধ অবৈধ।</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Apple কেবল H.264 এনকোডার এখনও বন্ধ হয়নি।</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Apple কেবল স্ট্রিম ভিডিও উৎস এখনও চালু হয়নি।</translation>
    </message>
</context>
</TS>
