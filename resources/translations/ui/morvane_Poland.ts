<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Brak mikrofonu</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Wszystkie pliki muszą być pionowe albo wszystkie poziome.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Nie można usunąć odtwarzanego wideo.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Nie udało się pobrać informacji o telefonie:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Trwa już inna transmisja!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Zaloguj się, aby przesyłać obraz.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Już ustawiono 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Nie można odczytać informacji o wideo. Sprawdź, czy plik nie jest uszkodzony!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Nie wykryto strumienia audio ani wideo. Sprawdź, czy plik nie jest uszkodzony!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>To nie jest plik wideo, nie można go odtworzyć!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Nie udało się zapisać awatara.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Zamknij Video Account i spróbuj ponownie. Otwórz je po udanym połączeniu!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Usuń iOS Screen Cast lub kamerę telefonu z Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Usuń iOS Screen Cast lub kamerę telefonu z Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Najpierw zamknij Aisi Assistant, potem włącz przesyłanie kablem z Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Sprawdź, czy aplikacja w telefonie jest zalogowana, i stuknij "Zezwól na przesyłanie"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Najpierw się zaloguj.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Brak wyjścia audio. Podłącz słuchawki lub głośniki</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Błąd rozmiaru ekranu. Przy dwóch monitorach ustaw ekran główny.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Błąd uruchamiania. Zaktualizuj sterowniki audio i wideo i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Konflikt z installer_x64.exe! Zakończ go w Menedżerze zadań, aby znów przesyłać</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>Konflikt z usbmuxd! Zajmuje iPhone'a. Zatrzymaj go w terminalu poleceniem [sudo systemctl stop usbmuxd]; przesyłanie rozpocznie się samo</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Ten użytkownik nie może używać urządzenia USB telefonu %1. Reguła dostępu została zapisana w %2. Jako administrator zapisz poniższą regułę jako %3, a następnie odłącz i podłącz telefon ponownie:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Nie można pobrać grupy WhatsApp, e-maila ani linku do aplikacji. Sprawdź sieć!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Ten format pliku nie jest obsługiwany</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Urządzenie odłączone. Podłącz je ponownie i spróbuj jeszcze raz.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Sieć działa wolno. Sprawdź połączenie.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>Wykryto debugowanie USB! Wyłącz je i podłącz kabel ponownie</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Przekroczono czas połączenia. Spróbuj ponownie! Jeśli to się powtarza, uruchom ponownie telefon</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Komunikat</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Potwierdź</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Zamknąć okno odtwarzania?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Zakończyć przesyłanie?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Nie zalogowano</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Zaloguj się, aby korzystać ze wszystkich funkcji Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Minimalizuj do zasobnika</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Rozumiem</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Kamera włączona</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Kamera wyłączona</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Zmień jakość</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Zeskanuj telefonem, aby pobrać aplikację Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Zeskanuj, aby pobrać aplikację</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Pobierz ze strony</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Wszelkie prawa zastrzeżone</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Moje konto</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Link z zaproszeniem:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Wyloguj</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Kopiuj link</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Pomoc techniczna</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Zeskanuj, aby dołączyć do grupy WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Pomoc online</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Nasz zespół odpowiada na pytania na bieżąco</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>E-mail kontaktowy</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Pomoc</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Wskazówka: w grupie znajdziesz nowości i porady</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Angielski</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Chiński uproszczony</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Chiński tradycyjny</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Indonezyjski</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Malajski</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Tajski</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Wietnamski</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filipiński</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Birmański</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Hiszpański</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portugalski</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arabski</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Japoński</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turecki</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Włoski</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Niemiecki</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Francuski</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Koreański</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Rosyjski</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Polski</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Niderlandzki</translation>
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
        <translation>Bengalski</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Perski</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Ustawienia</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Przywróć domyślne</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Zawsze na wierzchu</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Pytaj przy zamykaniu</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Domyślny stan kamery wirtualnej:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Nazwa kamery:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Nazwa zastosowana</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Głośność mikrofonu</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Redukcja szumów</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Tryb transmisji</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Tryb rozmowy</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Przesyłanie</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Domyślna rozdzielczość</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standardowa</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Wysoka</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Wymaga szybkiej sieci</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Maks. klatki/s</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Rozdzielczość bezprzewodowa</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Przy słabej sieci użyj połączenia kablowego</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Skróty</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Wł.</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Wył.</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Ten tryb służy tylko do rozmów wideo i głosowych. W transmisji na żywo dźwięk może nie działać! Przełączyć?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Ten tryb służy tylko do transmisji na żywo. W rozmowach dźwięk może nie działać! Przełączyć?</translation>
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
        <translation>Język</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Kamera wł./wył.</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Transmituj</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>Obróć o 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 wł./wył.</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Dźwięk wł./wył.</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Wycisz mikrofon</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Pokaż klatki/s</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Odśwież mikrofony</translation>
    </message>
</context>
</TS>
