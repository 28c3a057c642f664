<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Aucun micro</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Tous les médias doivent être en portrait ou tous en paysage.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Impossible de supprimer une vidéo en cours de lecture.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Impossible de lire les infos du téléphone :</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Une autre diffusion est déjà en cours !</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Connexion requise pour diffuser.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Déjà au format 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Infos vidéo illisibles. Vérifiez si le fichier est endommagé !</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Aucun flux audio ou vidéo détecté. Vérifiez si le fichier est endommagé !</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Ce n'est pas une vidéo, lecture impossible !</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Impossible d'enregistrer l'avatar.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Fermez Video Account puis réessayez. Rouvrez-le une fois la diffusion lancée !</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Retirez iOS Screen Cast ou la caméra mobile de Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Retirez iOS Screen Cast ou la caméra mobile de Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Quittez Aisi Assistant, puis activez la diffusion filaire Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Vérifiez que l'app mobile est connectée, puis touchez "Autoriser la diffusion"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Veuillez d'abord vous connecter.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Aucune sortie audio. Branchez un casque ou des haut-parleurs</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Taille d'écran inconnue. Avec deux écrans, définissez l'écran principal.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Échec de l'initialisation. Mettez à jour les pilotes audio/vidéo et réessayez.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Conflit avec installer_x64.exe ! Fermez-le dans le Gestionnaire des tâches pour rediffuser</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>Conflit avec usbmuxd ! Il occupe l'iPhone. Arrêtez-le dans un terminal avec [sudo systemctl stop usbmuxd] ; la diffusion démarre ensuite d'elle-même</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Cet utilisateur ne peut pas utiliser le périphérique USB %1 du téléphone. La règle d'accès est écrite dans %2. En tant qu'administrateur, enregistrez la règle ci-dessous sous %3, puis débranchez et rebranchez le téléphone :
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Groupe WhatsApp, e-mail ou lien de l'app indisponible. Vérifiez le réseau !</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Ce format de fichier n'est pas pris en charge</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Appareil déconnecté. Rebranchez-le et réessayez.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Réseau lent. Vérifiez votre connexion.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>Débogage USB activé ! Désactivez-le puis rebranchez le câble</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Délai de connexion dépassé. Réessayez ! Si cela persiste, redémarrez le téléphone</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirmer</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Fermer la fenêtre de lecture ?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Arrêter la diffusion ?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Connectez-vous pour profiter de toutes les fonctions de Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Réduire dans la barre</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Compris</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Caméra activée</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Caméra désactivée</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Changer la qualité</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Scannez avec votre téléphone pour télécharger l'app Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Scannez pour télécharger l'app</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Télécharger sur le site</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Tous droits réservés</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Mon compte</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Lien d'invitation :</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>E-mail :</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Copier le lien</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Assistance technique</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Scannez pour rejoindre le groupe WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Assistance en ligne</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Notre équipe répond à vos questions en temps réel</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>E-mail de contact</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Astuce : rejoignez le groupe pour les nouveautés et conseils</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Anglais</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Chinois simplifié</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Chinois traditionnel</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Indonésien</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Malais</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Thaï</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Vietnamien</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Birman</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Espagnol</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Portugais</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arabe</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Japonais</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turc</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Italien</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Allemand</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Coréen</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Russe</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Polonais</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Néerlandais</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>Hindi</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>Ourdou</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>Bengali</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Persan</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Rétablir les valeurs par défaut</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Toujours au premier plan</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Demander à la fermeture</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Caméra virtuelle par défaut :</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Nom de la caméra :</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Nom appliqué</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Régler le volume du micro</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Régler la réduction de bruit</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Mode direct</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Mode appel</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Diffusion</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Résolution par défaut</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Haute</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Nécessite un réseau rapide</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Images/s max.</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Résolution sans fil</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Si votre réseau est faible, utilisez un câble</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Raccourcis</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Ce mode est réservé aux appels vidéo et vocaux. Le son peut échouer en direct ! Changer quand même ?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Ce mode est réservé aux directs. Le son peut échouer en appel vidéo ou vocal ! Changer quand même ?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Système</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Micro</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Caméra oui/non</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Diffuser</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>Pivoter de 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 oui/non</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Son oui/non</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Couper le micro</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Afficher les images/s</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Actualiser les micros</translation>
    </message>
</context>
</TS>
