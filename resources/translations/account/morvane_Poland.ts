<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Zeskanuj, aby się zalogować</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Najpierw zaakceptuj umowę</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Zeskanuj kod QR w &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt;, aby się zalogować</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Akceptuję &lt;a href=&quot;privacy&quot;&gt;Politykę prywatności&lt;/a&gt; i &lt;a href=&quot;terms&quot;&gt;Warunki korzystania&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Wersja aktualna</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Aktualizacja</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Co nowego</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Jeśli trwa to zbyt długo, pobierz ze strony internetowej</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Anuluj aktualizację</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
