<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Mikrofon yok</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Tüm medyalar ya dikey ya da yatay olmalıdır.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Oynatılan bir video silinemez.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Telefon bilgileri alınamadı:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Başka bir yansıtma zaten sürüyor!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Yansıtmak için giriş yapın.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Zaten 16:9 oranında.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Video bilgisi okunamadı. Dosyanın bozuk olup olmadığını kontrol edin!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Ses veya video akışı bulunamadı. Dosyanın bozuk olup olmadığını kontrol edin!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Video dosyası değil, oynatılamıyor!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Avatar kaydedilemedi.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Önce Video Account'u kapatıp tekrar deneyin. Yansıtma başlayınca yeniden açın!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Douyin Live Studio'dan iOS Screen Cast'i veya telefon kamerasını kaldırın</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Kuaishou Live Studio'dan iOS Screen Cast'i veya telefon kamerasını kaldırın</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Önce Aisi Assistant'tan çıkın, sonra Apple kablolu yansıtmayı açın</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Telefon uygulamasında oturum açık mı kontrol edin ve "Yansıtmaya izin ver"e dokunun</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Lütfen önce giriş yapın.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Ses çıkışı yok. Kulaklık veya hoparlör takın</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Ekran boyutu alınamadı. Çift ekranda birincil ekranı seçin.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Başlatılamadı. Ses/video sürücülerini güncelleyip tekrar deneyin.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>installer_x64.exe çakışması! Görev Yöneticisi'nde kapatıp yeniden yansıtın</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>usbmuxd çakışması! iPhone'u elinde tutuyor. Terminalde [sudo systemctl stop usbmuxd] ile durdurun; yayın ardından kendiliğinden başlar</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Bu kullanıcı telefonun USB aygıtı %1'i kullanamıyor. Erişim kuralı %2 içine yazıldı. Yönetici olarak aşağıdaki kuralı %3 olarak kaydedin, ardından telefonu çıkarıp yeniden takın:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>WhatsApp grubu, e-posta veya uygulama bağlantısı alınamadı. Ağınızı kontrol edin!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Bu dosya biçimi desteklenmiyor</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Cihaz bağlantısı kesildi. Yeniden takıp tekrar deneyin.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Ağ yavaş. Bağlantınızı kontrol edin.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>USB hata ayıklama açık! Kapatıp kabloyu yeniden takın</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Bağlantı zaman aşımına uğradı. Tekrar deneyin! Sürerse telefonu yeniden başlatın</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Bilgi</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Onayla</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Oynatma penceresi kapatılsın mı?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Yansıtma durdurulsun mu?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Giriş yapılmadı</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Morvane'in tüm özellikleri için giriş yapın.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Sistem tepsisine küçült</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Çık</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Anladım</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Kamera açık</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Kamera kapalı</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Kaliteyi değiştir</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Morvane uygulamasını indirmek için telefonla tarayın</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Uygulamayı indirmek için tarayın</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Web sitesinden indir</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Tüm hakları saklıdır</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Kapat</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Hesabım</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Davet bağlantısı:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>E-posta:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Çıkış yap</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Bağlantıyı kopyala</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Teknik destek</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>WhatsApp grubuna katılmak için tarayın</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Çevrimiçi destek</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Ekibimiz sorularınızı anında yanıtlar</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>İletişim e-postası</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Yardım</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>İpucu: yeni sürümler ve ipuçları için gruba katılın</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>İngilizce</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Basitleştirilmiş Çince</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Geleneksel Çince</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Endonezce</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Malayca</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Tayca</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Vietnamca</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filipince</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Birmanca</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>İspanyolca</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portekizce</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arapça</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Japonca</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Türkçe</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>İtalyanca</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Almanca</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Fransızca</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Korece</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Rusça</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Lehçe</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Felemenkçe</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>Hintçe</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>Urduca</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>Bengalce</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Farsça</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Ayarlar</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Varsayılanlara dön</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Her zaman üstte</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Kapatırken sor</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Sanal kamera varsayılanı:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Kamera adı:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Kamera adı uygulandı</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Mikrofon sesini ayarla</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Gürültü azaltmayı ayarla</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Canlı yayın modu</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Arama modu</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Yansıtma</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Varsayılan çözünürlük</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standart</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Yüksek</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Hızlı ağ gerektirir</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Maks. kare hızı</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Kablosuz çözünürlük</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Ağınız zayıfsa kablolu bağlantı kullanın</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Kısayollar</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Açık</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Kapalı</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Bu mod yalnızca görüntülü ve sesli görüşmeler içindir. Canlı yayında ses bozulabilir! Yine de geçilsin mi?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Bu mod yalnızca canlı yayın içindir. Görüşmelerde ses bozulabilir! Yine de geçilsin mi?</translation>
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
        <translation>Dil</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Kamera aç/kapat</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Yayın yap</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>90° döndür</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 aç/kapat</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Ses aç/kapat</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Mikrofonu sustur</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Kare hızını göster</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Mikrofonları yenile</translation>
    </message>
</context>
</TS>
