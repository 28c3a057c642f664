<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil_PH">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Nagsi-stream...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Nagsi-stream, i-click para ihinto</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Naka-mute ang speaker</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>I-mute ang speaker</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Naka-mute ang mikropono</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Hindi naka-pin sa itaas</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Naka-pin sa itaas</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Nakaraan</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Susunod</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>I-crop sa 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>I-reset</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Mga setting ng speaker</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>I-maximize</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Hindi puwede habang nagsi-stream.</translation>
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
        <translation>Lumabas sa full screen</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Tapusin ang pag-cast</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Ihinto ang stream</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Ihinto ang kasalukuyang stream?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>Hindi pa handa ang larawan ng media; subukang muli mamaya.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>Hindi masimulan ang video; tiyaking nagpe-play ang file.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>Hindi masimulan ang H.264 encoder.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>Hindi masimulan ang AAC encoder.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Hindi masimulan ang tunog ng stream.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Hindi mabuksan ang mikropono; ang tunog lang ng cast ang nasa stream.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>Hindi masimulan ang stream.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>Hindi masimulan ang video ng stream.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Ginagamit ng ibang stream ang AAC encoder; ihinto muna iyon.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Hindi pa handa ang tunog ng telepono; suriin ang koneksyon at subukang muli.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Ginagamit ng ibang stream ang pagkuha ng tunog; ihinto muna iyon.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Huminto ang stream</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Hindi matatag ang network at nabigo ang muling pagkonekta. Subukan muli kapag bumalik ang network.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Nag-time out ang koneksyon; suriin ang network at address ng stream.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Tinanggihan ng server ang koneksyon; suriin ang address, key at kung live ang channel.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Hindi maabot ang stream server; suriin ang network o firewall.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Nabigo ang secure na koneksyon; suriin ang oras ng system at network.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Huminto ang pagproseso ng video; tiyaking maayos ang larawan at subukang muli.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Huminto ang pagproseso ng tunog; suriin ang mga audio device at subukang muli.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Hindi tinanggap ng server ang stream; suriin ang key at kung live ang channel.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Naputol ang koneksyon ng stream; subukan muli kapag bumalik ang network.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Suriin ang network, address ng stream at key, saka subukang muli.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Ihinto ang stream (kumokonekta)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Ihinto ang stream (live)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Ihinto ang stream (muling kumokonekta)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Hinihinto ang stream</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>I-stream muli</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Kumokonekta sa stream server...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Nagsimula ang stream</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Nawala ang network, muling kumokonekta...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Hinihinto ang stream...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Mga setting ng speaker</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Mga setting ng mikropono</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>I-refresh ang mga mikropono</translation>
    </message>
</context>
</TS>
