<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Giriş için tarayın</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Lütfen önce sözleşmeyi kabul edin</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Giriş yapmak için QR kodunu &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; ile tarayın</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;privacy&quot;&gt;Gizlilik Politikası&lt;/a&gt; ve &lt;a href=&quot;terms&quot;&gt;Hizmet Şartları&lt;/a&gt;'nı kabul ediyorum</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Güncel sürüm</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Yazılım güncellemesi</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Yenilikler</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Çok uzun sürerse web sitesinden indirin</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Güncellemeyi iptal et</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
