<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="my" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>ပြန်ဖွင့်ရန်</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>ထွက်ရန်</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>ဝင်ရောက်ရန်</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>နောက်ထပ်</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>ချုံ့ရန်</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>ဗားရှင်း:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>အပ်ဒိတ် စစ်ရန်</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>ဖုန်းအက်ပ်</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>အကူအညီ စင်တာ</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>အသိုင်းအဝိုင်း</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>Ethernet</translation>
    </message>
</context>
</TS>
