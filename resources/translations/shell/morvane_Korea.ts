<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>복원</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>로그인</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>더보기</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>최소화</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>버전:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>휴대폰 앱</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>고객센터</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>커뮤니티</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>이더넷</translation>
    </message>
</context>
</TS>
