<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>استعادة</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>تسجيل الدخول</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>المزيد</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>الإصدار:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>البحث عن تحديثات</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>تطبيق الهاتف</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>مركز المساعدة</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>المجتمع</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>إيثرنت</translation>
    </message>
</context>
</TS>
