<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>スキャンしてログイン</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>先に規約に同意してください</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; でQRコードをスキャンしてログイン</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;privacy&quot;&gt;プライバシーポリシー&lt;/a&gt;と&lt;a href=&quot;terms&quot;&gt;利用規約&lt;/a&gt;に同意する</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>最新バージョンです</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>新機能</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>時間がかかる場合は公式サイトからダウンロードしてください</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>アップデートをキャンセル</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
