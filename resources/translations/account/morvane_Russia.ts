<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Сканируйте для входа</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Сначала примите соглашение</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Отсканируйте QR-код в &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt;, чтобы войти</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Я принимаю &lt;a href=&quot;privacy&quot;&gt;Политику конфиденциальности&lt;/a&gt; и &lt;a href=&quot;terms&quot;&gt;Условия обслуживания&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Последняя версия</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Обновление</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Что нового</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Если это занимает слишком много времени, скачайте с сайта</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Отменить обновление</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
