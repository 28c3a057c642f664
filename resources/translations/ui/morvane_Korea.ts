<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>마이크 없음</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>모든 미디어는 세로 또는 가로로 통일해야 합니다.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>재생 중인 동영상은 삭제할 수 없습니다.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>휴대폰 기기 정보를 가져오지 못했습니다:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>이미 다른 미러링이 진행 중입니다!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>미러링하려면 로그인하세요.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>이미 16:9 비율입니다.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>동영상 정보를 읽을 수 없습니다. 파일이 손상되었는지 확인하세요!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>오디오/비디오 스트림이 없습니다. 파일이 손상되었는지 확인하세요!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>동영상 파일이 아니어서 재생할 수 없습니다!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>아바타를 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Video Account를 닫고 다시 시도하세요. 미러링이 되면 다시 여세요!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Douyin Live Studio에서 iOS Screen Cast 또는 휴대폰 카메라를 삭제하세요</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Kuaishou Live Studio에서 iOS Screen Cast 또는 휴대폰 카메라를 삭제하세요</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>먼저 Aisi Assistant를 종료한 뒤 Apple 유선 미러링을 켜세요</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>휴대폰 앱에 로그인했는지 확인하고 "미러링 허용"을 누르세요</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>먼저 로그인하세요.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>오디오 출력 장치가 없습니다. 이어폰이나 스피커를 연결하세요</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>화면 크기를 알 수 없습니다. 듀얼 모니터라면 주 화면을 지정하세요.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>초기화에 실패했습니다. 오디오/비디오 드라이버를 업데이트하고 다시 시도하세요.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>installer_x64.exe 충돌! 작업 관리자에서 종료한 뒤 다시 미러링하세요</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>usbmuxd 충돌! iPhone을 점유하고 있습니다. 터미널에서 [sudo systemctl stop usbmuxd]로 중지하면 캐스트가 자동으로 시작됩니다</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>이 사용자는 휴대폰의 USB 장치 %1을(를) 사용할 수 없습니다. 접근 규칙이 %2에 기록되었습니다. 관리자로서 아래 규칙을 %3(으)로 저장한 뒤 휴대폰을 다시 연결하세요:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>WhatsApp 그룹, 이메일 또는 앱 링크를 가져오지 못했습니다. 네트워크를 확인하세요!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>지원하지 않는 파일 형식입니다</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>기기 연결이 끊겼습니다. 다시 연결하고 시도하세요.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>네트워크가 느립니다. 연결을 확인하세요.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>USB 디버깅이 켜져 있습니다! 끄고 케이블을 다시 연결하세요</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>연결 시간이 초과되었습니다. 다시 시도하세요! 반복되면 휴대폰을 재시작하세요</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>재생 창을 닫을까요?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>미러링을 중지할까요?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>로그인하지 않음</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>로그인하면 Morvane의 모든 기능을 사용할 수 있습니다.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>시스템 트레이로 최소화</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>알겠습니다</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>카메라 켜짐</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>카메라 꺼짐</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>화질 전환</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>휴대폰으로 스캔해 Morvane 앱 다운로드</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>스캔해서 앱 다운로드</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>웹사이트에서 다운로드</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
All rights reserved</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>내 계정</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>초대 링크:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>이메일:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>로그아웃</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>링크 복사</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>기술 지원</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>스캔해서 WhatsApp 그룹 참여</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>온라인 지원</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>전문 팀이 실시간으로 답변해 드립니다</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>문의 이메일</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>도움말</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>팁: 그룹에 참여하면 최신 버전 소식과 사용 팁을 받을 수 있습니다</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>영어</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>중국어 간체</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>중국어 번체</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>인도네시아어</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>말레이어</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>태국어</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>베트남어</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>필리핀어</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>미얀마어</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>스페인어</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>포르투갈어</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>아랍어</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>일본어</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>터키어</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>이탈리아어</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>독일어</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>프랑스어</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>한국어</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>러시아어</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>폴란드어</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>네덜란드어</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>힌디어</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>우르두어</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>벵골어</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>페르시아어</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>기본값 복원</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>항상 위에 표시</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>닫을 때 묻기</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>가상 카메라 기본 상태:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>카메라 이름:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>카메라 이름이 적용됨</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>마이크 음량 조절</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>노이즈 감소 조절</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>라이브 모드</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>통화 모드</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>미러링 설정</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>기본 해상도</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>표준</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>고화질</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>초고화질</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>빠른 네트워크가 필요합니다</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>최대 프레임률</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>무선 미러링 해상도</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>네트워크가 좋지 않으면 유선 연결을 사용하세요</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>단축키</translation>
    </message>
    <message>
        <source>开</source>
        <translation>켜짐</translation>
    </message>
    <message>
        <source>关</source>
        <translation>꺼짐</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>이 모드는 영상/음성 통화 전용입니다. 라이브 방송에서는 소리가 이상할 수 있습니다! 전환할까요?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>이 모드는 라이브 방송 전용입니다. 영상/음성 통화에서는 소리가 이상할 수 있습니다! 전환할까요?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>시스템</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>마이크</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>카메라 켜기/끄기</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>송출</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>90° 회전</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 켜기/끄기</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>소리 켜기/끄기</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>마이크 음소거</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>프레임률 표시</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>마이크 새로 고침</translation>
    </message>
</context>
</TS>
