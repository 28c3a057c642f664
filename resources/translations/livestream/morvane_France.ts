<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>La largeur et la hauteur du canevas de diffusion doivent être des nombres pairs positifs jusqu'à 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Les paramètres de la source vidéo Android Wi-Fi ne sont pas valides.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>La source vidéo de diffusion Android Wi-Fi n'est pas encore arrêtée.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Impossible de créer le thread vidéo de diffusion Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Les paramètres d'encodage de la diffusion Android Wi-Fi ne sont pas valides.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>La demande de diffusion Android Wi-Fi n'est pas valide.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>L'encodeur H.264 Android Wi-Fi n'est pas encore arrêté.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>La source vidéo de diffusion Android Wi-Fi n'est pas démarrée.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Les paramètres de la source vidéo Android filaire ne sont pas valides.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>La source vidéo de diffusion Android filaire n'est pas encore arrêtée.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Impossible de créer le thread vidéo de diffusion Android filaire.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Les paramètres d'encodage de la diffusion Android filaire ne sont pas valides.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>La demande de diffusion Android filaire n'est pas valide.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>L'encodeur H.264 Android filaire n'est pas encore arrêté.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>La source vidéo de diffusion Android filaire n'est pas démarrée.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Les paramètres de la source vidéo Apple Wi-Fi ne sont pas valides.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>La source vidéo de diffusion Apple Wi-Fi n'est pas encore arrêtée.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Impossible de créer le thread vidéo de diffusion Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Les paramètres d'encodage de la diffusion Apple Wi-Fi ne sont pas valides.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>La demande de diffusion Apple Wi-Fi n'est pas valide.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>L'encodeur H.264 Apple Wi-Fi n'est pas encore arrêté.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>La source vidéo de diffusion Apple Wi-Fi n'est pas démarrée.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Les paramètres de la source vidéo Apple filaire ne sont pas valides.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>La source vidéo de diffusion Apple filaire n'est pas encore arrêtée.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Impossible de créer le thread vidéo de diffusion Apple filaire.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Les paramètres d'encodage de la diffusion Apple filaire ne sont pas valides.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>La demande de diffusion Apple filaire n'est pas valide.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>L'encodeur H.264 Apple filaire n'est pas encore arrêté.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>La source vidéo de diffusion Apple filaire n'est pas démarrée.</translation>
    </message>
</context>
</TS>
