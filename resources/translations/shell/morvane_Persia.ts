<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>بازگردانی</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>ورود</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>بیشتر</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>کوچک کردن</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>نسخه:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>بررسی به‌روزرسانی</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>برنامه گوشی</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>مرکز راهنما</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>انجمن</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>اترنت</translation>
    </message>
</context>
</TS>
