<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Diffusion en cours...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Diffusion en cours, cliquez pour arrêter</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Haut-parleur coupé</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Couper le haut-parleur</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Micro coupé</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Non épinglé au premier plan</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Épinglé au premier plan</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Rogner en 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Réglages du haut-parleur</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Agrandir</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Impossible pendant la diffusion.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Portrait 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Paysage 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Quitter le plein écran</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Plein écran</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Arrêter la diffusion d'écran</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Arrêter la diffusion</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Arrêter la diffusion en cours ?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>L'image du média n'est pas prête ; réessayez dans un instant.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>La vidéo du média n'a pas pu démarrer ; vérifiez que le fichier est en lecture.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>L'encodeur H.264 n'a pas pu démarrer.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>L'encodeur AAC n'a pas pu démarrer.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Le son de la diffusion n'a pas pu démarrer.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Impossible d'ouvrir le microphone ; le direct ne contient que le son de la diffusion.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>La diffusion n'a pas pu démarrer.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>La vidéo de la diffusion n'a pas pu démarrer.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Une autre diffusion utilise l'encodeur AAC ; arrêtez-la d'abord.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Le son du téléphone n'est pas prêt ; vérifiez la connexion et réessayez.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Une autre diffusion utilise la capture du son ; arrêtez-la d'abord.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Diffusion arrêtée</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Réseau instable, la reconnexion a échoué. Réessayez une fois le réseau rétabli.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Délai de connexion dépassé ; vérifiez le réseau et l'adresse de diffusion.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Le serveur a refusé la connexion ; vérifiez l'adresse, la clé et l'état du direct.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Serveur de diffusion injoignable ; vérifiez le réseau ou le pare-feu.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Échec de la connexion sécurisée ; vérifiez l'heure du système et le réseau.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Le traitement vidéo s'est arrêté ; vérifiez l'image et réessayez.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Le traitement du son s'est arrêté ; vérifiez les appareils audio et réessayez.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Le serveur n'a pas accepté la diffusion ; vérifiez la clé et l'état du direct.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>La connexion de diffusion est coupée ; réessayez une fois le réseau rétabli.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Vérifiez le réseau, l'adresse et la clé, puis réessayez.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Arrêter la diffusion (connexion)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Arrêter la diffusion (en direct)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Arrêter la diffusion (reconnexion)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Arrêt de la diffusion</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Diffuser à nouveau</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>Images/s :</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Connexion au serveur de diffusion...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Diffusion démarrée</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Réseau perdu, reconnexion...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Arrêt de la diffusion...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Réglages du haut-parleur</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Réglages du micro</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Actualiser les micros</translation>
    </message>
</context>
</TS>
