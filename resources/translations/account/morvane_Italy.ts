<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Scansiona per accedere</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Accetta prima l'accordo</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Scansiona il codice QR con &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; per accedere</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Accetto l'&lt;a href=&quot;privacy&quot;&gt;Informativa sulla privacy&lt;/a&gt; e i &lt;a href=&quot;terms&quot;&gt;Termini di servizio&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Versione aggiornata</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Aggiornamento</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Novità</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Se impiega troppo tempo, scarica dal sito web</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Annulla aggiornamento</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
