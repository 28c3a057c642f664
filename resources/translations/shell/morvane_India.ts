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
</context>
</TS>
