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
    <message>
        <source>无线</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>유선</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>연결 대기 중</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>첫 미러링은 시간이 걸릴 수 있습니다. 잠시 기다려 주세요</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>로컬 미디어</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>기기 연결</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: Morvane을 열고 이 컴퓨터 이름을 선택하세요</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: 화면 미러링에서 이 컴퓨터 이름을 선택하세요</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>휴대폰과 컴퓨터가 같은 네트워크에 있어야 합니다</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>사용법을 모르시나요? 여기를 클릭하세요</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>로컬 폴더에서 미디어 선택</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>휴대폰 앱 열기</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>케이블 연결</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>휴대폰 케이블로 휴대폰을 컴퓨터에 연결하세요</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>시작하기</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>연결되면 미러링이 자동으로 시작됩니다</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>휴대폰 케이블을 뽑으면 미러링이 종료됩니다</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>PC：</source>
        <translation>PC:</translation>
    </message>
    <message>
        <source>IP：</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>WIFI：</source>
        <translation>Wi-Fi:</translation>
    </message>
</context>
</TS>
