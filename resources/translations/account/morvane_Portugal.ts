<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Digitalizar para iniciar sessão</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Aceite primeiro o acordo</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Digitalize o código QR com a &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; para iniciar sessão</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Aceito a &lt;a href=&quot;privacy&quot;&gt;Política de Privacidade&lt;/a&gt; e os &lt;a href=&quot;terms&quot;&gt;Termos de Serviço&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Versão atualizada</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Atualização</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Novidades</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Se demorar muito, transfira a partir do site</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Cancelar atualização</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
