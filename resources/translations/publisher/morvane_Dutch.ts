<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>De uitvoerparameters van de streaminstellingen zijn ongeldig.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>De streaminstellingen zijn nog niet geïnitialiseerd.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>De opgeslagen streamvoorinstellingen zijn ongeldig.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Maximumaantal voorinstellingen bereikt. Verwijder eerst voorinstellingen die u niet meer gebruikt.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>De streamsleutel is te lang om op te slaan.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>De streamsleutel kan niet worden versleuteld; de instellingen zijn niet opgeslagen.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>De opgeslagen streamsleutel is ongeldig.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>De huidige gebruiker kan de opgeslagen streamsleutel niet ontsleutelen.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Opslaan van de streaminstellingen mislukt.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Standaardvoorinstelling</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Streaminstellingen</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Eigen voorinstellingen</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Platformnaam</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Streamsleutel</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Streamsleutel tonen</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Streamsleutel verbergen</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Voorinstellingen staan op deze computer en kunnen altijd worden gewijzigd of verwijderd</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Voer een herkenbare naam in</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Bijvoorbeeld: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> of </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Geleverd door uw streamingplatform; mag leeg blijven als het serveradres al het volledige pad bevat.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Voorinstelling opslaan</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Voorinstelling bijwerken</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Voorinstelling verwijderen</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Nieuw</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Voer de platformnaam in.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>De platformnaam mag niet langer zijn dan 80 tekens.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Voer het adres van de streamserver in.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>Het serveradres is te lang.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>Het serveradres mag geen spaties bevatten.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Voer een geldig rtmp://- of rtmps://-adres in.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Er bestaat al een voorinstelling met deze naam. Kies een andere naam.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Voorinstelling opgeslagen.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Voorinstelling bijgewerkt.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Voorinstelling verwijderd.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>De huidige instellingen zijn bruikbaar maar kunnen niet worden opgeslagen.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Voorinstelling "%1" verwijderen?</translation>
    </message>
</context>
</TS>
