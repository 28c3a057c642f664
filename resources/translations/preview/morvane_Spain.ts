<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Transmitiendo...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Transmitiendo, haga clic para detener</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Altavoz silenciado</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Silenciar altavoz</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Micrófono silenciado</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>No fijado encima</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Fijado encima</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Recortar a 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Ajustes del altavoz</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximizar</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>No es posible mientras se transmite.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Vertical 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Horizontal 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Salir de pantalla completa</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Pantalla completa</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Terminar la transmisión</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Detener transmisión</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>¿Detener la transmisión actual?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>La imagen del medio aún no está lista; inténtelo en un momento.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>No se pudo iniciar el vídeo del medio; compruebe que el archivo se reproduce.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>No se pudo iniciar el codificador H.264.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>No se pudo iniciar el codificador AAC.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>No se pudo iniciar el audio de la transmisión.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>No se pudo abrir el micrófono; la transmisión solo incluye el sonido de la proyección.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>No se pudo iniciar la transmisión.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>No se pudo iniciar el vídeo de la transmisión.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Otra transmisión usa el codificador AAC; deténgala primero.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>El audio del teléfono no está listo; revise la conexión y reintente.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Otra transmisión usa la captura de audio; deténgala primero.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Transmisión detenida</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Red inestable, la reconexión falló. Reintente cuando vuelva la red.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Tiempo de conexión agotado; revise la red y la dirección.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>El servidor rechazó la conexión; revise dirección, clave y estado de emisión.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>No se puede llegar al servidor; revise la red o el cortafuegos.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Falló la conexión segura; revise la hora del sistema y la red.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>El procesamiento de vídeo se detuvo; revise la imagen y reintente.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>El procesamiento de audio se detuvo; revise los dispositivos y reintente.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>El servidor no aceptó la transmisión; revise la clave y el estado de emisión.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Se cortó la conexión; reintente cuando vuelva la red.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Revise la red, la dirección y la clave, y reintente.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Detener transmisión (conectando)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Detener transmisión (en vivo)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Detener transmisión (reconectando)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Deteniendo transmisión</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Transmitir de nuevo</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Conectando con el servidor...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Transmisión iniciada</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Red perdida, reconectando...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Deteniendo la transmisión...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Ajustes del altavoz</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Ajustes del micrófono</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Actualizar micrófonos</translation>
    </message>
</context>
</TS>
