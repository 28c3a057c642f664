<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Bezig met streamen...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Bezig met streamen, klik om te stoppen</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Luidspreker gedempt</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Luidspreker dempen</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Microfoon gedempt</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Niet bovenaan vastgezet</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Bovenaan vastgezet</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Vorige</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Volgende</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Bijsnijden naar 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Herstellen</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Luidsprekerinstellingen</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximaliseren</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Niet mogelijk tijdens het streamen.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Staand 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Liggend 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Volledig scherm sluiten</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Volledig scherm</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Casten beëindigen</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Stoppen met streamen</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Huidige stream stoppen?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>Het mediabeeld is nog niet klaar; probeer het zo opnieuw.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>De mediavideo kon niet starten; controleer of het bestand speelt.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>De H.264-encoder kon niet starten.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>De AAC-encoder kon niet starten.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Het geluid van de stream kon niet starten.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>De microfoon kon niet worden geopend; de stream bevat alleen het geluid van de cast.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>De stream kon niet starten.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>De video van de stream kon niet starten.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Een andere stream gebruikt de AAC-encoder; stop die eerst.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Het geluid van de telefoon is niet klaar; controleer de verbinding en probeer opnieuw.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Een andere stream gebruikt de geluidsopname; stop die eerst.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Streamen gestopt</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Netwerk instabiel, opnieuw verbinden mislukt. Probeer opnieuw zodra het netwerk terug is.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Verbinding verlopen; controleer het netwerk en het streamadres.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>De server weigerde de verbinding; controleer adres, sleutel en livestatus.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Streamserver onbereikbaar; controleer netwerk of firewall.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Beveiligde verbinding mislukt; controleer systeemtijd en netwerk.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Videoverwerking gestopt; controleer het beeld en probeer opnieuw.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Geluidsverwerking gestopt; controleer de audioapparaten en probeer opnieuw.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>De server accepteerde de stream niet; controleer sleutel en livestatus.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Streamverbinding verbroken; probeer opnieuw zodra het netwerk terug is.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Controleer netwerk, streamadres en sleutel en probeer opnieuw.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Streamen stoppen (verbinden)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Streamen stoppen (live)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Streamen stoppen (opnieuw verbinden)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Stream wordt gestopt</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Opnieuw streamen</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Verbinden met de streamserver...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Streamen gestart</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Netwerk weg, opnieuw verbinden...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Stream wordt gestopt...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Luidsprekerinstellingen</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Microfooninstellingen</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Microfoons vernieuwen</translation>
    </message>
</context>
</TS>
