<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Streaming läuft...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Streaming läuft, zum Beenden klicken</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Lautsprecher stumm</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Lautsprecher stummschalten</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Mikrofon stumm</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Nicht im Vordergrund</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Im Vordergrund</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Auf 16:9 zuschneiden</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Lautsprecher-Einstellungen</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Während des Streamens nicht möglich.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Hochformat 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Querformat 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Vollbild beenden</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Übertragung beenden</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Streaming beenden</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Aktuellen Stream beenden?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>Das Medienbild ist noch nicht bereit; bitte gleich erneut versuchen.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>Das Medienvideo konnte nicht starten; prüfen Sie, ob die Datei abgespielt wird.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>Der H.264-Encoder konnte nicht starten.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>Der AAC-Encoder konnte nicht starten.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Der Ton des Streams konnte nicht starten.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Das Mikrofon konnte nicht geöffnet werden; der Stream enthält nur den Ton der Übertragung.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>Der Stream konnte nicht starten.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>Das Video des Streams konnte nicht starten.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Ein anderer Stream nutzt den AAC-Encoder; beenden Sie ihn zuerst.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Der Ton des Telefons ist nicht bereit; Verbindung prüfen und erneut versuchen.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Ein anderer Stream nutzt die Tonaufnahme; beenden Sie ihn zuerst.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Streaming beendet</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Netzwerk instabil, Wiederverbindung fehlgeschlagen. Erneut versuchen, sobald es wieder läuft.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Zeitüberschreitung; Netzwerk und Stream-Adresse prüfen.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Der Server lehnte ab; Adresse, Schlüssel und Sendestatus prüfen.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Stream-Server nicht erreichbar; Netzwerk oder Firewall prüfen.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Sichere Verbindung fehlgeschlagen; Systemzeit und Netzwerk prüfen.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Videoverarbeitung gestoppt; Bild prüfen und erneut versuchen.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Tonverarbeitung gestoppt; Audiogeräte prüfen und erneut versuchen.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Der Server nahm den Stream nicht an; Schlüssel und Sendestatus prüfen.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Stream-Verbindung unterbrochen; erneut versuchen, sobald das Netz läuft.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Netzwerk, Stream-Adresse und Schlüssel prüfen und erneut versuchen.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Streaming beenden (verbindet)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Streaming beenden (live)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Streaming beenden (verbindet neu)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Stream wird beendet</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Erneut streamen</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>Bildrate:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Verbinde mit dem Stream-Server...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Streaming gestartet</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Netzwerk unterbrochen, verbinde neu...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Stream wird beendet...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Lautsprecher-Einstellungen</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Mikrofon-Einstellungen</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Mikrofone aktualisieren</translation>
    </message>
</context>
</TS>
