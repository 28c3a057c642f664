<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Liste des médias</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Masquer la liste des médias</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Ajouter des médias</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Supprimer le média</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Placer en premier</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Placer en dernier</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Choisir des fichiers vidéo</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Fichiers vidéo (*.mp4);;Tous les fichiers (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Lire</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Répéter un</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Répéter la liste</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Choisir sur l'ordinateur</translation>
    </message>
</context>
</TS>
