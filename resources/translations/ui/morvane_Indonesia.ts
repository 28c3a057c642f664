<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Tanpa mikrofon</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Semua media harus potret atau semuanya lanskap.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Video yang sedang diputar tidak bisa dihapus.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Gagal mengambil info perangkat ponsel:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Sudah ada transmisi lain yang berjalan!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Masuk dulu untuk mentransmisikan layar.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Sudah dalam rasio 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Gagal membaca info video. Periksa apakah file rusak!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Tidak ada stream audio/video. Periksa apakah file rusak!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Bukan file video, tidak bisa diputar!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Gagal menyimpan avatar.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Tutup Video Account lalu coba lagi. Buka kembali setelah transmisi berhasil!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Hapus iOS Screen Cast atau kamera ponsel dari Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Hapus iOS Screen Cast atau kamera ponsel dari Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Keluar dari Aisi Assistant dulu, lalu aktifkan transmisi kabel Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Pastikan aplikasi ponsel sudah masuk, lalu ketuk "Izinkan Transmisi"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Silakan masuk dulu.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Tidak ada perangkat output audio. Pasang headphone atau speaker</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Ukuran layar tidak terbaca. Untuk dua monitor, atur layar utama.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Gagal memulai. Perbarui driver audio/video lalu coba lagi.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Konflik installer_x64.exe! Akhiri di Task Manager untuk mentransmisikan lagi</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>Konflik usbmuxd! Program ini menahan iPhone. Hentikan di terminal dengan [sudo systemctl stop usbmuxd]; casting lalu mulai dengan sendirinya</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Pengguna ini tidak dapat memakai perangkat USB ponsel %1. Aturan akses ditulis di %2. Sebagai administrator, simpan aturan di bawah sebagai %3, lalu cabut dan pasang kembali ponsel:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Gagal memuat grup WhatsApp, email, atau tautan aplikasi. Periksa jaringan!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Format file ini tidak didukung</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Perangkat terputus. Sambungkan lagi lalu coba lagi.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Jaringan lambat. Periksa koneksi Anda.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>Debugging USB aktif! Matikan lalu colokkan ulang kabel</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Koneksi habis waktu. Coba lagi! Jika terus terjadi, mulai ulang ponsel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Konfirmasi</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Tutup jendela pemutaran?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Hentikan transmisi?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Belum masuk</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Masuk untuk memakai semua fitur Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Kecilkan ke baki sistem</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Keluar</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Mengerti</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Kamera aktif</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Kamera mati</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Ganti kualitas</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Pindai dengan ponsel untuk mengunduh aplikasi Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Pindai untuk mengunduh aplikasi</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Unduh dari situs</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Hak cipta dilindungi</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Akun saya</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Tautan undangan:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Keluar akun</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Salin tautan</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Dukungan teknis</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Pindai untuk bergabung ke grup WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Bantuan online</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Tim kami menjawab pertanyaan Anda secara langsung</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>Email kontak</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Bantuan</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Tips: gabung grup untuk info versi terbaru dan tips</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Inggris</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Tionghoa Sederhana</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Tionghoa Tradisional</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Indonesia</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Melayu</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Vietnam</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Burma</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Spanyol</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portugis</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arab</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Jepang</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turki</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Italia</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Jerman</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Prancis</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Korea</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Rusia</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Polandia</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Belanda</translation>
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
        <translation>Bengali</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Persia</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Pengaturan</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Pulihkan bawaan</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Selalu di atas</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Tanya saat menutup</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Kamera virtual bawaan:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Nama kamera:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Nama kamera diterapkan</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Atur volume mikrofon</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Atur peredam bising</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Mode siaran</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Mode panggilan</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Transmisi</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Resolusi bawaan</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standar</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Tinggi</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Butuh jaringan cepat</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Frame rate maks.</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Resolusi nirkabel</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Jika jaringan buruk, gunakan kabel</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Pintasan</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Nyala</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Mati</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Mode ini hanya untuk panggilan video/suara. Audio bisa bermasalah saat siaran langsung! Tetap ganti?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Mode ini hanya untuk siaran langsung. Audio bisa bermasalah saat panggilan! Tetap ganti?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Sistem</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Bahasa</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Kamera nyala/mati</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Siarkan</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>Putar 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 nyala/mati</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Suara nyala/mati</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Bisukan mikrofon</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Tampilkan frame rate</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Muat ulang mikrofon</translation>
    </message>
</context>
</TS>
