<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Идёт трансляция...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Идёт трансляция, нажмите, чтобы остановить</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Динамик выключен</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Выключить динамик</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Микрофон выключен</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Не поверх окон</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Поверх окон</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Предыдущий</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Следующий</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Обрезать до 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Громкость</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Настройки динамика</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Развернуть</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Недоступно во время трансляции.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Портрет 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Альбом 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Выйти из полноэкранного режима</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Во весь экран</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Завершить трансляцию экрана</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Остановить трансляцию</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Остановить текущую трансляцию?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>Изображение файла ещё не готово, повторите попытку позже.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>Не удалось запустить видео файла; убедитесь, что файл воспроизводится.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>Не удалось запустить кодировщик H.264.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>Не удалось запустить кодировщик AAC.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Не удалось запустить звук трансляции.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Не удалось открыть микрофон; в трансляции будет только звук трансляции экрана.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>Не удалось начать трансляцию.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>Не удалось запустить видео трансляции.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Кодировщик AAC занят другой трансляцией; сначала остановите её.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Звук телефона не готов; проверьте подключение и повторите.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Захват звука занят другой трансляцией; сначала остановите её.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Трансляция остановлена</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Сеть нестабильна, переподключиться не удалось. Повторите, когда сеть восстановится.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Время подключения истекло; проверьте сеть и адрес трансляции.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Сервер отклонил подключение; проверьте адрес, ключ и статус эфира.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Сервер трансляции недоступен; проверьте сеть или брандмауэр.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Сбой защищённого подключения; проверьте системное время и сеть.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Обработка видео остановлена; проверьте изображение и повторите.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Обработка звука остановлена; проверьте аудиоустройства и повторите.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Сервер не принял трансляцию; проверьте ключ и статус эфира.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Соединение трансляции прервано; повторите, когда сеть восстановится.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Проверьте сеть, адрес трансляции и ключ и повторите.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Остановить трансляцию (подключение)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Остановить трансляцию (в эфире)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Остановить трансляцию (переподключение)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Трансляция останавливается</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Начать трансляцию снова</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>Частота кадров:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Подключение к серверу трансляции...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Трансляция началась</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Сеть потеряна, переподключение...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Остановка трансляции...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Настройки динамика</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Настройки микрофона</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Обновить микрофоны</translation>
    </message>
</context>
</TS>
