<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Tiada mikrofon</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Semua media mesti potret atau semuanya landskap.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Video yang sedang dimainkan tidak boleh dipadam.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Gagal mendapatkan maklumat telefon:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Sudah ada penghantaran skrin lain!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Log masuk untuk menghantar skrin.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Sudah dalam nisbah 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Gagal membaca maklumat video. Semak sama ada fail rosak!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Tiada strim audio/video. Semak sama ada fail rosak!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Bukan fail video, tidak boleh dimainkan!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Gagal menyimpan avatar.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Tutup Video Account dan cuba lagi. Buka semula selepas penghantaran berjaya!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Buang iOS Screen Cast atau kamera telefon daripada Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Buang iOS Screen Cast atau kamera telefon daripada Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Keluar daripada Aisi Assistant dahulu, kemudian hidupkan penghantaran berwayar Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Pastikan aplikasi telefon sudah log masuk, kemudian ketik "Benarkan Penghantaran"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Sila log masuk dahulu.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Tiada peranti output audio. Pasang fon kepala atau pembesar suara</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Saiz skrin tidak dapat dibaca. Untuk dua monitor, tetapkan skrin utama.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Gagal dimulakan. Kemas kini pemacu audio/video dan cuba lagi.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Konflik installer_x64.exe! Tamatkannya dalam Pengurus Tugas untuk menghantar semula</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>Konflik usbmuxd! Ia sedang menggunakan iPhone. Hentikannya di terminal dengan [sudo systemctl stop usbmuxd]; penstriman kemudian bermula dengan sendiri</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Pengguna ini tidak dapat menggunakan peranti USB telefon %1. Peraturan akses telah ditulis dalam %2. Sebagai pentadbir, simpan peraturan di bawah sebagai %3, kemudian cabut dan sambung semula telefon:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Gagal memuatkan kumpulan WhatsApp, e-mel atau pautan aplikasi. Semak rangkaian!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Format fail ini tidak disokong</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Peranti terputus. Sambung semula dan cuba lagi.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Rangkaian perlahan. Semak sambungan anda.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>Penyahpepijatan USB aktif! Matikannya dan pasang semula kabel</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Sambungan tamat masa. Cuba lagi! Jika berulang, mulakan semula telefon</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Makluman</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Sahkan</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Tutup tetingkap main balik?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Hentikan penghantaran?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Belum log masuk</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Log masuk untuk menggunakan semua ciri Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Kecilkan ke dulang sistem</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Keluar</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Faham</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Kamera hidup</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Kamera mati</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Tukar kualiti</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Imbas dengan telefon untuk memuat turun aplikasi Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Imbas untuk memuat turun aplikasi</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Muat turun dari laman web</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Hak cipta terpelihara</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Akaun saya</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Pautan jemputan:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>E-mel:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Log keluar</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Salin pautan</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Sokongan teknikal</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Imbas untuk menyertai kumpulan WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Sokongan dalam talian</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Pasukan kami menjawab soalan anda serta-merta</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>E-mel hubungan</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Bantuan</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Petua: sertai kumpulan untuk berita versi dan petua penggunaan</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Inggeris</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Cina Ringkas</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Cina Tradisional</translation>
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
        <translation>Filipina</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Myanmar</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Sepanyol</translation>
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
        <translation>Jepun</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turki</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Itali</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Jerman</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Perancis</translation>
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
        <translation>Poland</translation>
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
        <translation>Benggali</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Parsi</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Tetapan</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Pulihkan lalai</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Sentiasa di atas</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Tanya semasa menutup</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Kamera maya lalai:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Nama kamera:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Nama kamera digunakan</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Laraskan kelantangan mikrofon</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Laraskan pengurangan hingar</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Mod siaran</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Mod panggilan</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Penghantaran skrin</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Resolusi lalai</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standard</translation>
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
        <translation>Perlukan rangkaian laju</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Kadar bingkai maks.</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Resolusi tanpa wayar</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Jika rangkaian lemah, gunakan kabel</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Pintasan</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Hidup</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Mati</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Mod ini hanya untuk panggilan video/suara. Audio mungkin gagal semasa siaran langsung! Tukar juga?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Mod ini hanya untuk siaran langsung. Audio mungkin gagal semasa panggilan! Tukar juga?</translation>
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
        <translation>Kamera hidup/mati</translation>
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
        <translation>16:9 hidup/mati</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Bunyi hidup/mati</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Senyapkan mikrofon</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Tunjuk kadar bingkai</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Muat semula mikrofon</translation>
    </message>
</context>
</TS>
