<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ur" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>بحال کریں</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>باہر نکلیں</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>لاگ ان</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>مزید</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>چھوٹا کریں</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>ورژن:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>اپ ڈیٹ دیکھیں</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>موبائل ایپ</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>مدد مرکز</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>کمیونٹی</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>ایتھرنیٹ</translation>
    </message>
</context>
</TS>
