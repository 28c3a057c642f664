<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Geen microfoon</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Alle media moeten staand of allemaal liggend zijn.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Een video die wordt afgespeeld kan niet worden verwijderd.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Kan apparaatgegevens van de telefoon niet ophalen:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Er loopt al een andere cast!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Log in om te casten.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Al ingesteld op 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Kan videogegevens niet lezen. Controleer of het bestand beschadigd is!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Geen audio- of videostream gevonden. Controleer of het bestand beschadigd is!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Geen videobestand, afspelen niet mogelijk!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Kan avatar niet opslaan.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Sluit Video Account en probeer opnieuw. Open het weer zodra het casten werkt!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Verwijder iOS Screen Cast of de telefooncamera uit Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Verwijder iOS Screen Cast of de telefooncamera uit Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Sluit eerst Aisi Assistant en zet dan bekabeld casten voor Apple aan</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Controleer of de app is ingelogd en tik dan op "Casten toestaan"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Log eerst in.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Geen audio-uitvoer gevonden. Sluit een koptelefoon of luidsprekers aan</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Schermgrootte onbekend. Stel bij twee schermen een hoofdscherm in.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Starten mislukt. Werk de audio- en videostuurprogramma's bij en probeer opnieuw.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Conflict met installer_x64.exe! Beëindig het in Taakbeheer om opnieuw te casten</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>usbmuxd-conflict! Het houdt de iPhone bezet. Stop het in een terminal met [sudo systemctl stop usbmuxd]; het casten start daarna vanzelf</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Deze gebruiker kan het USB-apparaat %1 van de telefoon niet gebruiken. De toegangsregel staat in %2. Sla de regel hieronder als beheerder op als %3 en sluit de telefoon daarna opnieuw aan:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Kan WhatsApp-groep, e-mail of app-link niet ophalen. Controleer het netwerk!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Dit bestandsformaat wordt niet ondersteund</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Apparaat losgekoppeld. Sluit het opnieuw aan en probeer het nog eens.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Traag netwerk. Controleer je verbinding.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>USB-foutopsporing staat aan! Zet het uit en sluit de kabel opnieuw aan</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Verbinding verlopen. Probeer opnieuw! Herstart je telefoon als dit blijft gebeuren</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Melding</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Bevestigen</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Afspeelvenster sluiten?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Casten stoppen?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Niet ingelogd</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Log in om alle functies van Morvane te gebruiken.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Minimaliseren naar systeemvak</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Afsluiten</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Begrepen</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Camera staat aan</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Camera staat uit</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Kwaliteit wisselen</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Scan met je telefoon om de Morvane-app te downloaden</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Scan om de app te downloaden</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Downloaden via website</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Alle rechten voorbehouden</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Sluiten</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Mijn account</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Uitnodigingslink:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Uitloggen</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Link kopiëren</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Technische ondersteuning</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Scan om lid te worden van de WhatsApp-groep</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Online hulp</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Ons team beantwoordt je vragen direct</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>Contact-e-mail</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Tip: word lid van de groep voor nieuws en gebruikstips</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Engels</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Vereenvoudigd Chinees</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Traditioneel Chinees</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Indonesisch</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Maleis</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Vietnamees</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filipijns</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Birmaans</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Spaans</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portugees</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arabisch</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Japans</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turks</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Italiaans</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Duits</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Frans</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Koreaans</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Russisch</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Pools</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Nederlands</translation>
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
        <translation>Bengaals</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Perzisch</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Instellingen</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Standaard herstellen</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Altijd bovenaan</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Vragen bij sluiten</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Virtuele camera standaard:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Cameranaam:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Cameranaam toegepast</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Microfoonvolume regelen</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Ruisonderdrukking regelen</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Livemodus</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Belmodus</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Casten</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Standaardresolutie</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Hoog</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Vraagt een snel netwerk</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Max. framerate</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Draadloze resolutie</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Gebruik een kabel als je netwerk slecht is</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Sneltoetsen</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Aan</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Uit</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Deze modus is alleen voor video- en spraakgesprekken. Bij livestreams kan het geluid haperen! Toch wisselen?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Deze modus is alleen voor livestreams. Bij video- en spraakgesprekken kan het geluid haperen! Toch wisselen?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Systeem</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Microfoon</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Taal</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Camera aan/uit</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Streamen</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>90° draaien</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 aan/uit</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Geluid aan/uit</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Microfoon dempen</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Framerate tonen</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Microfoons vernieuwen</translation>
    </message>
</context>
</TS>
