<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Sin micrófono</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Todos los archivos deben ser verticales u horizontales.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>No se puede eliminar un vídeo en reproducción.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>No se pudo obtener la información del móvil:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>¡Ya hay otra transmisión en curso!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Inicia sesión para transmitir.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Ya está en formato 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>No se pudo leer la información del vídeo. ¡Comprueba si el archivo está dañado!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>No se detectó audio ni vídeo. ¡Comprueba si el archivo está dañado!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>No es un vídeo, ¡no se puede reproducir!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>No se pudo guardar el avatar.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Cierra Video Account y reintenta. ¡Vuelve a abrirlo cuando la transmisión funcione!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Quita iOS Screen Cast o la cámara móvil de Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Quita iOS Screen Cast o la cámara móvil de Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Cierra Aisi Assistant y luego activa la transmisión por cable de Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Comprueba que la app móvil tenga sesión iniciada y toca "Permitir transmisión"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Inicia sesión primero.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>No hay salida de audio. Conecta auriculares o altavoces</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Error de tamaño de pantalla. Con dos monitores, elige uno principal.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Error al iniciar. Actualiza los controladores de audio y vídeo y reintenta.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>¡Conflicto con installer_x64.exe! Ciérralo en el Administrador de tareas para volver a transmitir</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>¡Conflicto con usbmuxd! Está ocupando el iPhone. Detenlo en un terminal con [sudo systemctl stop usbmuxd]; la transmisión empezará sola</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Este usuario no puede usar el dispositivo USB %1 del teléfono. La regla de acceso está escrita en %2. Como administrador, guarda la regla de abajo como %3 y luego desconecta y vuelve a conectar el teléfono:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>No se pudo cargar el grupo de WhatsApp, el correo o el enlace de la app. ¡Revisa tu red!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Formato de archivo no compatible</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Dispositivo desconectado. Vuelve a conectarlo e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Red lenta. Revisa tu conexión.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>¡Depuración USB activada! Desactívala y vuelve a conectar el cable</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Tiempo de conexión agotado. ¡Reintenta! Si se repite, reinicia el teléfono</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>¿Cerrar la ventana de reproducción?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>¿Detener la transmisión?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>No has iniciado sesión</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Inicia sesión para usar todas las funciones de Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Minimizar a la bandeja</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Entendido</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Cámara activada</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Cámara desactivada</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Cambiar calidad</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Escanea con el móvil para descargar la app Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Escanea para descargar la app</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Descargar del sitio web</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Todos los derechos reservados</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Mi cuenta</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Enlace de invitación:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>Correo:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Copiar enlace</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Soporte técnico</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Escanea para unirte al grupo de WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Soporte en línea</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Nuestro equipo responde a tus dudas al momento</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>Correo de contacto</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Consejo: únete al grupo para recibir novedades y trucos</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Chino simplificado</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Chino tradicional</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Indonesio</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Malayo</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Tailandés</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Vietnamita</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Birmano</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portugués</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Árabe</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Japonés</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turco</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Alemán</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Francés</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Coreano</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Ruso</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Polaco</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Neerlandés</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>Hindi</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>Urdu</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>Bengalí</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Persa</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Restablecer valores</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Siempre visible</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Preguntar al cerrar</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Cámara virtual por defecto:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Nombre de la cámara:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Nombre aplicado</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Ajustar volumen del micrófono</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Ajustar reducción de ruido</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Modo directo</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Modo llamada</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Transmisión</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Resolución predeterminada</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Estándar</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Requiere una red rápida</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Fotogramas máx.</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Resolución inalámbrica</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Si tu red es mala, usa una conexión por cable</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Atajos</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>关</source>
        <translation>No</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Este modo es solo para videollamadas y llamadas de voz. ¡El audio puede fallar en directo! ¿Cambiar?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Este modo es solo para directos. ¡El audio puede fallar en videollamadas! ¿Cambiar?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Micrófono</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Cámara sí/no</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Emitir</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>Girar 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 sí/no</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Sonido sí/no</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Silenciar micrófono</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Mostrar FPS</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Actualizar micrófonos</translation>
    </message>
</context>
</TS>
