<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>스캔하여 로그인</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>먼저 약관에 동의해 주세요</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt;(으)로 QR 코드를 스캔하여 로그인</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;privacy&quot;&gt;개인정보 처리방침&lt;/a&gt; 및 &lt;a href=&quot;terms&quot;&gt;서비스 약관&lt;/a&gt;에 동의</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>최신 버전입니다</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>소프트웨어 업데이트</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>새로운 기능</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>오래 걸리면 웹사이트에서 다운로드하세요</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>업데이트 취소</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
