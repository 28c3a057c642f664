<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>스트리밍 중...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>스트리밍 중, 클릭하여 중지</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>스피커 음소거됨</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>스피커 음소거</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>마이크 음소거됨</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>항상 위에 고정 안 함</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>항상 위에 고정됨</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>이전</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>다음</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>16:9로 자르기</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>초기화</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>볼륨 조절</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>스피커 설정</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>최대화</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>스트리밍 중에는 할 수 없습니다.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>세로 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>가로 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>전체 화면 종료</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>전체 화면</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>캐스트 종료</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>스트리밍 중지</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>현재 스트리밍을 중지할까요?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>미디어 화면이 아직 준비되지 않았습니다. 잠시 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>미디어 영상을 시작할 수 없습니다. 파일이 재생 중인지 확인하세요.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>H.264 인코더를 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>AAC 인코더를 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>스트리밍 오디오를 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>마이크를 열 수 없습니다. 스트림에는 캐스트 소리만 포함됩니다.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>스트리밍을 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>스트리밍 영상을 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>다른 스트리밍이 AAC 인코더를 사용 중입니다. 먼저 중지하세요.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>휴대폰 오디오가 준비되지 않았습니다. 연결을 확인하고 다시 시도하세요.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>다른 스트리밍이 오디오 캡처를 사용 중입니다. 먼저 중지하세요.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>스트리밍이 중지됨</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>네트워크가 불안정하여 재연결에 실패했습니다. 복구 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>연결 시간이 초과되었습니다. 네트워크와 스트리밍 주소를 확인하세요.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>서버가 연결을 거부했습니다. 주소, 키, 방송 상태를 확인하세요.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>스트리밍 서버에 연결할 수 없습니다. 네트워크나 방화벽을 확인하세요.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>보안 연결에 실패했습니다. 시스템 시간과 네트워크를 확인하세요.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>영상 처리가 중지되었습니다. 화면을 확인하고 다시 시도하세요.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>오디오 처리가 중지되었습니다. 오디오 장치를 확인하고 다시 시도하세요.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>서버가 스트리밍을 받지 않았습니다. 키와 방송 상태를 확인하세요.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>스트리밍 연결이 끊어졌습니다. 네트워크 복구 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>네트워크, 스트리밍 주소, 키를 확인한 뒤 다시 시도하세요.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>스트리밍 중지(연결 중)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>스트리밍 중지(방송 중)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>스트리밍 중지(재연결 중)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>스트리밍 중지 중</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>다시 스트리밍</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>프레임 속도:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>스트리밍 서버에 연결 중...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>스트리밍 시작됨</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>네트워크 끊김, 재연결 중...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>스트리밍 중지 중...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>스피커 설정</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>마이크 설정</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>마이크 새로 고침</translation>
    </message>
</context>
</TS>
