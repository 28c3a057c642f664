<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Kein Mikrofon</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Alle Medien müssen entweder Hoch- oder Querformat haben.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Ein laufendes Video kann nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Geräteinformationen des Handys nicht abrufbar:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Es läuft bereits eine andere Übertragung!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Zum Übertragen bitte anmelden.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Bereits im Format 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Videoinformationen nicht lesbar. Ist die Datei beschädigt?</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Kein Audio- oder Videostream gefunden. Ist die Datei beschädigt?</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Keine Videodatei, Wiedergabe nicht möglich!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Avatar konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Schließen Sie Video Account und versuchen Sie es erneut. Nach erfolgreicher Übertragung wieder öffnen!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Entfernen Sie iOS Screen Cast oder die Handykamera aus Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Entfernen Sie iOS Screen Cast oder die Handykamera aus Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Beenden Sie zuerst Aisi Assistant und aktivieren Sie dann die Apple-Kabelübertragung</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Prüfen Sie, ob die Handy-App angemeldet ist, und tippen Sie auf "Übertragung erlauben"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Bitte zuerst anmelden.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Kein Audioausgang gefunden. Kopfhörer oder Lautsprecher anschließen</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Bildschirmgröße unbekannt. Bei zwei Monitoren einen Hauptbildschirm festlegen.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Start fehlgeschlagen. Audio-/Videotreiber aktualisieren und erneut versuchen.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Konflikt mit installer_x64.exe! Im Task-Manager beenden, dann erneut übertragen</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>usbmuxd-Konflikt! Es belegt das iPhone. Beenden Sie es im Terminal mit [sudo systemctl stop usbmuxd]; die Übertragung startet dann von selbst</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Dieser Benutzer kann das USB-Gerät %1 des Telefons nicht verwenden. Die Zugriffsregel steht in %2. Speichern Sie die folgende Regel als Administrator unter %3 und stecken Sie das Telefon dann neu ein:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>WhatsApp-Gruppe, E-Mail oder App-Link nicht abrufbar. Bitte Netzwerk prüfen!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Dieses Dateiformat wird nicht unterstützt</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Gerät getrennt. Erneut anschließen und noch einmal versuchen.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Netzwerk langsam. Bitte Verbindung prüfen.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>USB-Debugging erkannt! Deaktivieren und das Kabel neu anschließen</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Zeitüberschreitung. Erneut versuchen! Bei Wiederholung das Handy neu starten</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Wiedergabefenster schließen?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Übertragung beenden?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Nicht angemeldet</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Melden Sie sich an, um alle Funktionen von Morvane zu nutzen.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>In den Infobereich minimieren</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Kamera ist an</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Kamera ist aus</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Qualität wechseln</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Mit dem Handy scannen, um die Morvane-App zu laden</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Scannen, um die App zu laden</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Von der Website laden</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Alle Rechte vorbehalten</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Benutzerkonto</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Einladungslink:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Link kopieren</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Technischer Support</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Scannen, um der WhatsApp-Gruppe beizutreten</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Online-Support</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Unser Team beantwortet Ihre Fragen in Echtzeit</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>Kontakt-E-Mail</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Tipp: In der Gruppe gibt es Versionsneuigkeiten und Tipps</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Vereinfachtes Chinesisch</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Traditionelles Chinesisch</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Indonesisch</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Malaiisch</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Thailändisch</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Vietnamesisch</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Birmanisch</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Spanisch</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portugiesisch</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arabisch</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Japanisch</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Türkisch</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Italienisch</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Französisch</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Koreanisch</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Russisch</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Polnisch</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Niederländisch</translation>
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
        <translation>Bengalisch</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Persisch</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Beim Schließen fragen</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Virtuelle Kamera standardmäßig:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Kameraname:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Kameraname übernommen</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Mikrofonlautstärke einstellen</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Rauschunterdrückung einstellen</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Live-Modus</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Anrufmodus</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Übertragung</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Standardauflösung</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Braucht ein schnelles Netz</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Max. Bildrate</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>WLAN-Übertragung</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Bei schlechtem Netz bitte Kabel verwenden</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>开</source>
        <translation>An</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Dieser Modus ist nur für Video- und Sprachanrufe. Beim Livestream kann der Ton ausfallen! Trotzdem wechseln?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Dieser Modus ist nur für Livestreams. Bei Video- und Sprachanrufen kann der Ton ausfallen! Trotzdem wechseln?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>System</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Kamera an/aus</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Streamen</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>90° drehen</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 an/aus</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Ton an/aus</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Mikrofon stumm</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Bildrate anzeigen</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Mikrofone aktualisieren</translation>
    </message>
</context>
</TS>
