<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Walang mikropono</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Dapat lahat ng media ay portrait o lahat ay landscape.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Hindi mabubura ang video na nagpe-play.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Hindi makuha ang impormasyon ng telepono:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>May ibang nagka-cast na!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Mag-log in muna para makapag-cast.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Naka-16:9 na.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Hindi mabasa ang impormasyon ng video. Tingnan kung sira ang file!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Walang audio o video stream. Tingnan kung sira ang file!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Hindi video ang file, hindi ito mape-play!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Hindi ma-save ang avatar.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Isara muna ang Video Account at subukan ulit. Buksan ulit kapag gumana na ang pag-cast!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Alisin ang iOS Screen Cast o ang camera ng telepono sa Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Alisin ang iOS Screen Cast o ang camera ng telepono sa Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Isara muna ang Aisi Assistant, saka i-on ang wired na pag-cast ng Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Tiyaking naka-log in ang app sa telepono, saka i-tap ang "Payagan ang Pag-cast"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Mag-log in muna.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Walang audio output. Magsaksak ng headphones o speaker</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Hindi mabasa ang laki ng screen. Kung dalawa ang monitor, pumili ng pangunahin.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Nabigo ang pagsisimula. I-update ang A/V driver at subukan ulit.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Conflict sa installer_x64.exe! Tapusin ito sa Task Manager para makapag-cast ulit</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>Salungatan sa usbmuxd! Hawak nito ang iPhone. Ihinto ito sa terminal gamit ang [sudo systemctl stop usbmuxd]; kusang magsisimula ang pag-cast pagkatapos</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Hindi magamit ng user na ito ang USB device ng telepono na %1. Nakasulat ang access rule sa %2. Bilang administrator, i-save ang rule sa ibaba bilang %3, pagkatapos ay tanggalin at ikabit muli ang telepono:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Hindi makuha ang WhatsApp group, email o link ng app. Tingnan ang network!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Hindi suportado ang format ng file na ito</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Nadiskonekta ang device. Ikonekta ulit at subukan muli.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Mabagal ang network. Tingnan ang koneksyon.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>Naka-on ang USB debugging! I-off ito at isaksak ulit ang cable</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Nag-time out ang koneksyon. Subukan ulit! Kung maulit, i-restart ang telepono</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Paalala</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Kumpirmahin</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Kanselahin</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Isara ang window ng pag-play?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Ihinto ang pag-cast?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Hindi naka-log in</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Mag-log in para magamit ang lahat ng feature ng Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>I-minimize sa tray</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Lumabas</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Sige</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Naka-on ang camera</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Naka-off ang camera</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Palitan ang kalidad</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>I-scan gamit ang telepono para i-download ang Morvane app</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>I-scan para i-download ang app</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>I-download sa website</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Nakalaan ang lahat ng karapatan</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Isara</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Aking account</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Link ng imbitasyon:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Mag-sign out</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Kopyahin ang link</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Teknikal na suporta</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>I-scan para sumali sa WhatsApp group</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Online na suporta</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Sasagutin agad ng aming team ang tanong mo</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>Email para makipag-ugnayan</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Tulong</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Tip: sumali sa group para sa balita at mga tip</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Ingles</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Pinasimpleng Tsino</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Tradisyonal na Tsino</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Indonesian</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Malay</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Vietnamese</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Burmese</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Espanyol</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portuges</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arabe</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Hapon</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turko</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Italyano</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Aleman</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Pranses</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Koreano</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Ruso</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Polish</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Dutch</translation>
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
        <translation>Persian</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Mga setting</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Ibalik ang default</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Laging nasa ibabaw</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Magtanong kapag isinasara</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Default ng virtual camera:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Pangalan ng camera:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Nailapat ang pangalan</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Ayusin ang volume ng mikropono</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Ayusin ang pagbawas ng ingay</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Live mode</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Call mode</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Pag-cast</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Default na resolution</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Mataas</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Kailangan ng mabilis na network</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Max na frame rate</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Resolution ng wireless</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Kung mahina ang network, gumamit ng cable</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Mga shortcut</translation>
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
        <translation>Para lang sa video/voice call ang mode na ito. Maaaring pumalya ang audio sa live stream! Ilipat pa rin?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Para lang sa live stream ang mode na ito. Maaaring pumalya ang audio sa tawag! Ilipat pa rin?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>System</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Mikropono</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Wika</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Camera on/off</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Mag-stream</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>I-rotate ng 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 on/off</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Tunog on/off</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>I-mute ang mikropono</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Ipakita ang frame rate</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>I-refresh ang mga mikropono</translation>
    </message>
</context>
</TS>
