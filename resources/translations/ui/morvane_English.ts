<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>No Mic</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>All media must be either portrait or landscape orientation.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Cannot delete a video during playback.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Failed to retrieve mobile device info:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Another casting session is in progress!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Login required for casting.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Already set to 16:9 aspect ratio.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Failed to retrieve video info. Check if the file is corrupted!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>No audio/video stream detected. Check if the file is corrupted!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Not a video file, playback not possible!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Failed to save avatar.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Close Video Account first and retry. Reopen it after casting succeeds!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Remove iOS Screen Cast or mobile camera from Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Remove iOS Screen Cast or mobile camera from Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Quit Aisi Assistant first, then enable Apple wired screen casting</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Check if the mobile app is logged in first. If logged in, tap "Allow Screen Casting"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Please log in first.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>No audio output device detected. Plug in headphones or speakers</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Screen size error. Set primary display for dual-monitors.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Init failed. Update A/V drivers and retry.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>installer_x64.exe conflict! End [installer_x64.exe] in Task Manager to retry screen casting</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>usbmuxd conflict! It holds the iPhone. Stop it in a terminal with [sudo systemctl stop usbmuxd]; the cast then starts by itself</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>This user cannot use the phone's USB device %1. The access rule is written in %2. As an administrator, save the rule below as %3, then unplug and reconnect the phone:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Cannot load the WhatsApp group, email or app link. Check your network!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>This file format is not supported</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Device disconnected. Reconnect the device and try again.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Network lag. Please check your connection.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>USB Debugging mode detected! Disable it, then reconnect the data cable</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Connection timed out. Retry! Restart your phone if this persists</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Confirm to close the playback window?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Confirm to stop casting?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Not logged in</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Log in to use all Morvane features.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Minimize to Tray</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Confirm to Exit</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Camera is on</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Camera is off</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Switch quality</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Scan with your phone to download the Morvane app</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Scan to download the phone app</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Download from website</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
All rights reserved</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>User Center</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Invite Link:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Sign Out</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Copy Link</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Technical Support</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Scan to join the WhatsApp group</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Online Support</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Our team answers your questions in real time</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>Contact Email</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Help Docs</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Tip: join the group for the latest version news and usage tips</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>English</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Traditional Chinese</translation>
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
        <translation>Spanish</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portuguese</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turkish</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>German</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>French</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Russian</translation>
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
        <translation>Settings</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Keep on top</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Ask when closing</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Virtual camera default:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Camera name:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Camera name applied</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Adjust microphone volume</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Adjust noise reduction</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Live Mode</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Call Mode</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Cast Settings</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Default Resolution</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>High</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Needs a fast network</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Max Frame Rate</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Wireless Cast Resolution</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>If your network is poor, use a wired connection</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Shortcuts</translation>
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
        <translation>This mode is for video/voice chat only. Audio may fail in live streaming! Switch anyway?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>This mode is for live streaming only. Audio may fail in video/voice chat! Switch anyway?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>System</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Camera on/off</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Push stream</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>Rotate 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 on/off</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Sound on/off</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Mute microphone</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Show frame rate</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Refresh microphones</translation>
    </message>
</context>
</TS>
