<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Yayın yapılıyor...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Yayın yapılıyor, durdurmak için tıklayın</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Hoparlör sessiz</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Hoparlörü sessize al</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Mikrofon sessiz</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Üstte sabit değil</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Üstte sabit</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Önceki</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Sonraki</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>16:9 kırp</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Sıfırla</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Ses düzeyi</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Hoparlör ayarları</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Büyüt</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Yayın sırasında yapılamaz.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Dikey 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Yatay 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Tam ekrandan çık</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Tam ekran</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Yansıtmayı bitir</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Yayını durdur</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Mevcut yayın durdurulsun mu?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>Medya görüntüsü henüz hazır değil; biraz sonra tekrar deneyin.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>Medya videosu başlatılamadı; dosyanın oynatıldığından emin olun.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>H.264 kodlayıcı başlatılamadı.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>AAC kodlayıcı başlatılamadı.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Yayın sesi başlatılamadı.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Mikrofon açılamadı; yayında yalnızca yansıtmanın sesi var.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>Yayın başlatılamadı.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>Yayın videosu başlatılamadı.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>AAC kodlayıcıyı başka bir yayın kullanıyor; önce onu durdurun.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Telefon sesi hazır değil; bağlantıyı kontrol edip tekrar deneyin.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Ses yakalamayı başka bir yayın kullanıyor; önce onu durdurun.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Yayın durdu</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Ağ kararsız, yeniden bağlanılamadı. Ağ düzelince tekrar deneyin.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Bağlantı zaman aşımına uğradı; ağı ve yayın adresini kontrol edin.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Sunucu bağlantıyı reddetti; adresi, anahtarı ve yayın durumunu kontrol edin.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Yayın sunucusuna ulaşılamıyor; ağı veya güvenlik duvarını kontrol edin.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Güvenli bağlantı başarısız; sistem saatini ve ağı kontrol edin.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Video işleme durdu; görüntüyü kontrol edip tekrar deneyin.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Ses işleme durdu; ses aygıtlarını kontrol edip tekrar deneyin.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Sunucu yayını kabul etmedi; anahtarı ve yayın durumunu kontrol edin.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Yayın bağlantısı koptu; ağ düzelince tekrar deneyin.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Ağı, yayın adresini ve anahtarı kontrol edip tekrar deneyin.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Yayını durdur (bağlanıyor)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Yayını durdur (canlı)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Yayını durdur (yeniden bağlanıyor)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Yayın durduruluyor</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Yeniden yayınla</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Yayın sunucusuna bağlanılıyor...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Yayın başladı</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Ağ koptu, yeniden bağlanılıyor...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Yayın durduruluyor...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Hoparlör ayarları</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Mikrofon ayarları</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Mikrofonları yenile</translation>
    </message>
</context>
</TS>
