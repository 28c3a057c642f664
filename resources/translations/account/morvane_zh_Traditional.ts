<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>掃碼登入</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>請先勾選同意協議</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>請用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 掃描二維碼登入</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>同意 &lt;a href=&quot;privacy&quot;&gt;隱私權政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服務協議&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>已是最新版</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>版本更新</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>新版本更新內容</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>若長時間卡住，請前往官網下載</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>取消更新</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
