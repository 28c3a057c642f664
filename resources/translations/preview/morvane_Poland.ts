<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Trwa transmisja...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Trwa transmisja, kliknij, aby zatrzymać</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Głośnik wyciszony</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Wycisz głośnik</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Mikrofon wyciszony</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Nie na wierzchu</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Na wierzchu</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Poprzedni</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Następny</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Przytnij do 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Resetuj</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Głośność</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Ustawienia głośnika</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maksymalizuj</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Niedostępne podczas transmisji.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Pion 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Poziom 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Zamknij pełny ekran</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Pełny ekran</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Zakończ przesyłanie</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Zatrzymaj transmisję</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Zatrzymać bieżącą transmisję?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>Obraz pliku nie jest jeszcze gotowy; spróbuj za chwilę.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>Nie można uruchomić wideo pliku; upewnij się, że plik jest odtwarzany.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>Nie można uruchomić kodera H.264.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>Nie można uruchomić kodera AAC.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Nie można uruchomić dźwięku transmisji.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Nie udało się otworzyć mikrofonu; transmisja zawiera tylko dźwięk przesyłania.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>Nie można rozpocząć transmisji.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>Nie można uruchomić obrazu transmisji.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Koder AAC jest używany przez inną transmisję; najpierw ją zatrzymaj.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Dźwięk telefonu nie jest gotowy; sprawdź połączenie i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Przechwytywanie dźwięku jest używane przez inną transmisję; najpierw ją zatrzymaj.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Transmisja zatrzymana</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Sieć niestabilna, ponowne połączenie nie powiodło się. Spróbuj, gdy sieć wróci.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Przekroczono czas połączenia; sprawdź sieć i adres transmisji.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Serwer odrzucił połączenie; sprawdź adres, klucz i stan transmisji.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Serwer transmisji jest nieosiągalny; sprawdź sieć lub zaporę.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Bezpieczne połączenie nie powiodło się; sprawdź czas systemowy i sieć.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Przetwarzanie obrazu zatrzymane; sprawdź obraz i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Przetwarzanie dźwięku zatrzymane; sprawdź urządzenia audio i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Serwer nie przyjął transmisji; sprawdź klucz i stan transmisji.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Połączenie transmisji zostało przerwane; spróbuj, gdy sieć wróci.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Sprawdź sieć, adres transmisji i klucz, a potem spróbuj ponownie.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Zatrzymaj transmisję (łączenie)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Zatrzymaj transmisję (na żywo)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Zatrzymaj transmisję (ponowne łączenie)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Zatrzymywanie transmisji</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Transmituj ponownie</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>Klatki/s:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Łączenie z serwerem transmisji...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Transmisja rozpoczęta</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Utracono sieć, ponowne łączenie...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Zatrzymywanie transmisji...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Ustawienia głośnika</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Ustawienia mikrofonu</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Odśwież mikrofony</translation>
    </message>
</context>
</TS>
