<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Streaming...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Streaming, click to stop</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Speaker muted</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Mute speaker</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Microphone muted</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Not kept on top</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Kept on top</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Crop to 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Speaker settings</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximise</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Not possible while streaming.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Portrait 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Landscape 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Exit full screen</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>End casting</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Stop streaming</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Stop the current stream?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>The media picture is not ready yet; try again shortly.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>The media video could not start; make sure the file is playing.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>The H.264 encoder could not start.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>The AAC encoder could not start.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>The stream's sound could not start.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>The microphone could not be opened; the stream carries only the cast's sound.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>The stream could not start.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>The stream's video could not start.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Another stream is using the AAC encoder; stop that stream first.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>The phone's sound is not ready; check the connection and try again.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Another stream is using the sound capture; stop that stream first.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Streaming stopped</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>The network is unstable and reconnecting failed. Try again once the network is back.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Connection timed out; check the network and the stream address.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>The server refused the connection; check the address, the key and that the channel is live.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>The stream server cannot be reached; check the network or firewall.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>The secure connection failed; check the system time and the network.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Video processing stopped; make sure the picture is fine and try again.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Sound processing stopped; check the audio devices and try again.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>The server did not accept the stream; check the key and that the channel is live.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>The stream connection broke; try again once the network is back.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Check the network, the stream address and the key, then try again.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Stop streaming (connecting)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Stop streaming (live)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Stop streaming (reconnecting)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Stopping the stream</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Stream again</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Connecting to the stream server...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Streaming started</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Network lost, reconnecting...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Stopping the stream...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Speaker settings</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Microphone settings</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Refresh microphones</translation>
    </message>
</context>
</TS>
