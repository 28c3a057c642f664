<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Nessun microfono</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Tutti i file devono essere verticali o tutti orizzontali.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Impossibile eliminare un video in riproduzione.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Impossibile leggere le info del telefono:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>È già in corso un'altra trasmissione!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Accedi per trasmettere.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Già in formato 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Impossibile leggere le info del video. Il file potrebbe essere danneggiato!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Nessun flusso audio o video trovato. Il file potrebbe essere danneggiato!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Non è un video, impossibile riprodurlo!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Impossibile salvare l'avatar.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Chiudi Video Account e riprova. Riaprilo dopo che la trasmissione è partita!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Rimuovi iOS Screen Cast o la fotocamera del telefono da Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Rimuovi iOS Screen Cast o la fotocamera del telefono da Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Chiudi Aisi Assistant, poi attiva la trasmissione via cavo Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Verifica di aver effettuato l'accesso nell'app, poi tocca "Consenti trasmissione"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Accedi prima.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Nessuna uscita audio. Collega cuffie o altoparlanti</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Dimensioni dello schermo non lette. Con due monitor, imposta quello principale.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Avvio non riuscito. Aggiorna i driver audio/video e riprova.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Conflitto con installer_x64.exe! Chiudilo da Gestione attività per trasmettere di nuovo</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>Conflitto con usbmuxd! Occupa l'iPhone. Arrestalo da un terminale con [sudo systemctl stop usbmuxd]; la trasmissione partirà da sola</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Questo utente non può usare il dispositivo USB %1 del telefono. La regola di accesso è scritta in %2. Come amministratore, salva la regola qui sotto come %3, poi scollega e ricollega il telefono:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Gruppo WhatsApp, email o link dell'app non disponibili. Controlla la rete!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Formato file non supportato</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Dispositivo scollegato. Ricollegalo e riprova.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Rete lenta. Controlla la connessione.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>Debug USB attivo! Disattivalo e ricollega il cavo</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Connessione scaduta. Riprova! Se succede spesso, riavvia il telefono</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Chiudere la finestra di riproduzione?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Interrompere la trasmissione?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Accesso non effettuato</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Accedi per usare tutte le funzioni di Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Riduci nell'area di notifica</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Ho capito</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Fotocamera attiva</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Fotocamera spenta</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Cambia qualità</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Inquadra con il telefono per scaricare l'app Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Inquadra per scaricare l'app</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Scarica dal sito</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Tutti i diritti riservati</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Il mio account</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Link di invito:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Esci dall'account</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Copia link</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Assistenza tecnica</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Inquadra per entrare nel gruppo WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Assistenza online</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Il nostro team risponde alle tue domande in tempo reale</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>Email di contatto</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Guida</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Suggerimento: entra nel gruppo per novità e consigli d'uso</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Inglese</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Cinese semplificato</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Cinese tradizionale</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Indonesiano</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Malese</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Thailandese</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Vietnamita</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filippino</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Birmano</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Spagnolo</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portoghese</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arabo</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Giapponese</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turco</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Tedesco</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Francese</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Coreano</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Russo</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Polacco</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Olandese</translation>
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
        <translation>Bengalese</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Persiano</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Ripristina predefiniti</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Sempre in primo piano</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Chiedi alla chiusura</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Fotocamera virtuale predefinita:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Nome fotocamera:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Nome applicato</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Regola volume microfono</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Regola riduzione rumore</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Modalità diretta</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Modalità chiamata</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Trasmissione</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Risoluzione predefinita</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Richiede una rete veloce</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Frame rate max</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Risoluzione wireless</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Se la rete è debole, usa il cavo</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Scorciatoie</translation>
    </message>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Questa modalità è solo per videochiamate e chiamate vocali. In diretta l'audio può non funzionare! Cambiare?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Questa modalità è solo per le dirette. Nelle chiamate l'audio può non funzionare! Cambiare?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Microfono</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Fotocamera on/off</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Trasmetti</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>Ruota di 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 on/off</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Audio on/off</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Disattiva microfono</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Mostra frame rate</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Aggiorna microfoni</translation>
    </message>
</context>
</TS>
