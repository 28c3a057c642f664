<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Les paramètres de sortie des réglages de diffusion sont invalides.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>Les réglages de diffusion ne sont pas encore initialisés.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>Les préréglages de diffusion enregistrés sont invalides.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Nombre maximal de préréglages atteint. Supprimez d’abord ceux que vous n’utilisez plus.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>La clé de diffusion est trop longue pour être enregistrée.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Impossible de chiffrer la clé de diffusion ; les réglages n’ont pas été enregistrés.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>La clé de diffusion enregistrée est invalide.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>L’utilisateur actuel ne peut pas déchiffrer la clé de diffusion enregistrée.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Échec de l’enregistrement des réglages de diffusion.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Préréglage par défaut</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Réglages de diffusion</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Préréglages personnalisés</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Nom de la plateforme</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Serveur</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Clé de diffusion</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Afficher la clé de diffusion</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Masquer la clé de diffusion</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Les préréglages sont enregistrés sur cet ordinateur et modifiables à tout moment</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Saisissez un nom facile à reconnaître</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Par exemple : </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> ou </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Fournie par votre plateforme ; peut rester vide si l’adresse du serveur contient déjà le chemin complet.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Supprimer le préréglage</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Nouveau</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Saisissez le nom de la plateforme.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>Le nom de la plateforme ne peut dépasser 80 caractères.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Saisissez l’adresse du serveur de diffusion.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>L’adresse du serveur est trop longue.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>L’adresse du serveur ne peut pas contenir d’espaces.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Saisissez une adresse rtmp:// ou rtmps:// valide.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Un préréglage porte déjà ce nom. Choisissez-en un autre.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Préréglage enregistré.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Préréglage mis à jour.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Préréglage supprimé.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>Les réglages actuels restent utilisables mais ne peuvent pas être enregistrés.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Supprimer le préréglage « %1 » ?</translation>
    </message>
</context>
</TS>
