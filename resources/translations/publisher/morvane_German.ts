<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Die Ausgabeparameter der Stream-Einstellungen sind ungültig.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>Die Stream-Einstellungen sind noch nicht initialisiert.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>Die gespeicherten Stream-Vorlagen sind ungültig.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Die Höchstzahl an Vorlagen ist erreicht. Löschen Sie zuerst nicht mehr benötigte Vorlagen.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>Der Streamschlüssel ist zu lang zum Speichern.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Der Streamschlüssel kann nicht verschlüsselt werden; die Einstellungen wurden nicht gespeichert.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>Der gespeicherte Streamschlüssel ist ungültig.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>Der aktuelle Benutzer kann den gespeicherten Streamschlüssel nicht entschlüsseln.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Die Stream-Einstellungen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Standardvorlage</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Stream-Einstellungen</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Eigene Vorlagen</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Plattformname</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Streamschlüssel</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Streamschlüssel anzeigen</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Streamschlüssel verbergen</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Vorlagen werden auf diesem Computer gespeichert und können jederzeit geändert oder gelöscht werden</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Gut erkennbaren Namen eingeben</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Zum Beispiel: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Von Ihrer Streaming-Plattform; kann leer bleiben, wenn die Serveradresse den vollständigen Pfad enthält.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Vorlage speichern</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Vorlage aktualisieren</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Vorlage löschen</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Neu</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Geben Sie den Plattformnamen ein.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>Der Plattformname darf höchstens 80 Zeichen haben.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Geben Sie die Adresse des Stream-Servers ein.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>Die Serveradresse ist zu lang.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>Die Serveradresse darf keine Leerzeichen enthalten.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Geben Sie eine gültige rtmp://- oder rtmps://-Adresse ein.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Eine Vorlage mit diesem Namen existiert bereits. Wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Vorlage gespeichert.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Vorlage aktualisiert.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Vorlage gelöscht.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>Die aktuellen Einstellungen sind nutzbar, können aber nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Vorlage „%1“ löschen?</translation>
    </message>
</context>
</TS>
