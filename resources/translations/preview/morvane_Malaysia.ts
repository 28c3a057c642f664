<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms_MY">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Sedang menstrim...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Sedang menstrim, klik untuk berhenti</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Pembesar suara dibisukan</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Bisukan pembesar suara</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Mikrofon dibisukan</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Tidak disemat di atas</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Disemat di atas</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Sebelumnya</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Seterusnya</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Pangkas ke 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Tetap semula</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Kelantangan</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Tetapan pembesar suara</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maksimumkan</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Tidak boleh semasa menstrim.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Potret 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Landskap 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Keluar skrin penuh</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Skrin penuh</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Tamatkan penghantaran skrin</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Hentikan penstriman</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Hentikan penstriman semasa?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>Gambar media belum sedia, cuba lagi sebentar.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>Video media gagal dimulakan; pastikan fail sedang dimainkan.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>Pengekod H.264 gagal dimulakan.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>Pengekod AAC gagal dimulakan.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Audio penstriman gagal dimulakan.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Mikrofon tidak dapat dibuka; strim hanya mengandungi bunyi cast.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>Penstriman gagal dimulakan.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>Video penstriman gagal dimulakan.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Penstriman lain sedang menggunakan pengekod AAC; hentikannya dahulu.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Audio telefon belum sedia; semak sambungan dan cuba lagi.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Penstriman lain sedang menggunakan tangkapan audio; hentikannya dahulu.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Penstriman dihentikan</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Rangkaian tidak stabil, sambung semula gagal. Cuba lagi selepas rangkaian pulih.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Sambungan tamat masa; semak rangkaian dan alamat penstriman.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Pelayan menolak sambungan; semak alamat, kunci dan status siaran.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Pelayan penstriman tidak dapat dicapai; semak rangkaian atau tembok api.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Sambungan selamat gagal; semak masa sistem dan rangkaian.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Pemprosesan video berhenti; pastikan gambar normal dan cuba lagi.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Pemprosesan audio berhenti; semak peranti audio dan cuba lagi.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Pelayan tidak menerima penstriman; semak kunci dan status siaran.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Sambungan penstriman terputus; cuba lagi selepas rangkaian pulih.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Semak rangkaian, alamat penstriman dan kunci, kemudian cuba lagi.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Hentikan penstriman (menyambung)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Hentikan penstriman (langsung)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Hentikan penstriman (menyambung semula)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Menghentikan penstriman</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Strim semula</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Menyambung ke pelayan penstriman...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Penstriman bermula</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Rangkaian terputus, menyambung semula...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Menghentikan penstriman...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Tetapan pembesar suara</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Tetapan mikrofon</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Segar semula mikrofon</translation>
    </message>
</context>
</TS>
