<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Scanner pour se connecter</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Veuillez d'abord accepter l'accord</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Scannez le code QR avec &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; pour vous connecter</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>J'accepte la &lt;a href=&quot;privacy&quot;&gt;politique de confidentialité&lt;/a&gt; et les &lt;a href=&quot;terms&quot;&gt;conditions d'utilisation&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Version à jour</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Nouveautés</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Si cela prend trop de temps, téléchargez depuis le site web</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Annuler la mise à jour</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
