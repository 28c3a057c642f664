<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Version :</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>App mobile</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Centre d'aide</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Communauté</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>Ethernet</translation>
    </message>
    <message>
        <source>无线</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>Câble</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>En attente de connexion</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>La première diffusion peut prendre un moment, veuillez patienter</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Médias locaux</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Connecter un appareil</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android : ouvrez Morvane et choisissez le nom de cet ordinateur</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone : dans Recopie de l'écran, choisissez le nom de cet ordinateur</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Le téléphone et l'ordinateur doivent être sur le même réseau</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Besoin d'aide ? Cliquez ici</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Parcourir les dossiers locaux pour choisir des médias</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Ouvrir l'application mobile</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Brancher le câble</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Reliez le téléphone à l'ordinateur avec son câble USB</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Commencer</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>La diffusion démarre seule une fois le téléphone connecté</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Débranchez le câble du téléphone pour arrêter la diffusion</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>PC：</source>
        <translation>PC :</translation>
    </message>
    <message>
        <source>IP：</source>
        <translation>IP :</translation>
    </message>
    <message>
        <source>WIFI：</source>
        <translation>Wi-Fi :</translation>
    </message>
</context>
</TS>
