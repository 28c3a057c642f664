<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id_ID">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Sedang streaming...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Sedang streaming, klik untuk berhenti</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Speaker dibisukan</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Bisukan speaker</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Mikrofon dibisukan</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Tidak disematkan di atas</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Disematkan di atas</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Sebelumnya</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Berikutnya</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Potong ke 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Atur ulang</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Pengaturan speaker</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maksimalkan</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Tidak bisa saat streaming.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Potret 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Lanskap 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Keluar layar penuh</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Layar penuh</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Akhiri transmisi</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Hentikan streaming</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Hentikan streaming saat ini?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>Gambar media belum siap, coba lagi sebentar lagi.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>Video media gagal dimulai; pastikan file sedang diputar.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>Encoder H.264 gagal dimulai.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>Encoder AAC gagal dimulai.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Audio streaming gagal dimulai.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Mikrofon tidak dapat dibuka; siaran hanya berisi suara dari cast.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>Streaming gagal dimulai.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>Video streaming gagal dimulai.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Streaming lain sedang memakai encoder AAC; hentikan dulu.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Audio ponsel belum siap; periksa koneksi lalu coba lagi.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Streaming lain sedang memakai perekaman audio; hentikan dulu.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Streaming berhenti</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Jaringan tidak stabil, gagal menyambung ulang. Coba lagi setelah jaringan pulih.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Koneksi habis waktu; periksa jaringan dan alamat streaming.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Server menolak koneksi; periksa alamat, kunci, dan status siaran.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Server streaming tidak terjangkau; periksa jaringan atau firewall.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Koneksi aman gagal; periksa waktu sistem dan jaringan.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Pemrosesan video berhenti; pastikan gambar normal lalu coba lagi.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Pemrosesan audio berhenti; periksa perangkat audio lalu coba lagi.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Server tidak menerima streaming; periksa kunci dan status siaran.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Koneksi streaming terputus; coba lagi setelah jaringan pulih.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Periksa jaringan, alamat streaming, dan kunci, lalu coba lagi.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Hentikan streaming (menyambung)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Hentikan streaming (siaran)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Hentikan streaming (menyambung ulang)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Menghentikan streaming</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Streaming lagi</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Menyambung ke server streaming...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Streaming dimulai</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Jaringan putus, menyambung ulang...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Menghentikan streaming...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Pengaturan speaker</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Pengaturan mikrofon</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Segarkan mikrofon</translation>
    </message>
</context>
</TS>
