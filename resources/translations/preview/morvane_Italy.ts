<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Streaming in corso...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Streaming in corso, clicca per fermare</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Altoparlante disattivato</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Disattiva altoparlante</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Microfono disattivato</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Non in primo piano</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>In primo piano</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Precedente</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Successivo</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Ritaglia a 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Impostazioni altoparlante</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Ingrandisci</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Non possibile durante lo streaming.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Verticale 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Orizzontale 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Esci da schermo intero</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Schermo intero</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Termina trasmissione</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Ferma streaming</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Fermare lo streaming attuale?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>L'immagine del file non è pronta; riprova tra poco.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>Impossibile avviare il video del file; verifica che sia in riproduzione.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>Impossibile avviare l'encoder H.264.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>Impossibile avviare l'encoder AAC.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Impossibile avviare l'audio dello streaming.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Impossibile aprire il microfono; lo streaming contiene solo l'audio della trasmissione.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>Impossibile avviare lo streaming.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>Impossibile avviare il video dello streaming.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Un altro streaming usa l'encoder AAC; fermalo prima.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>L'audio del telefono non è pronto; controlla la connessione e riprova.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Un altro streaming usa la cattura audio; fermalo prima.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Streaming interrotto</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Rete instabile, riconnessione non riuscita. Riprova quando la rete torna.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Connessione scaduta; controlla rete e indirizzo di streaming.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Il server ha rifiutato la connessione; controlla indirizzo, chiave e stato della diretta.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Server di streaming non raggiungibile; controlla rete o firewall.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Connessione sicura non riuscita; controlla ora di sistema e rete.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>L'elaborazione video si è fermata; controlla l'immagine e riprova.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>L'elaborazione audio si è fermata; controlla i dispositivi e riprova.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Il server non ha accettato lo streaming; controlla chiave e stato della diretta.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Connessione di streaming interrotta; riprova quando la rete torna.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Controlla rete, indirizzo e chiave, poi riprova.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Ferma streaming (connessione)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Ferma streaming (in diretta)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Ferma streaming (riconnessione)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Arresto streaming</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Trasmetti di nuovo</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Connessione al server di streaming...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Streaming avviato</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Rete persa, riconnessione...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Arresto dello streaming...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Impostazioni altoparlante</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Impostazioni microfono</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Aggiorna microfoni</translation>
    </message>
</context>
</TS>
