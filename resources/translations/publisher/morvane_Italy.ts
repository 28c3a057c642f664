<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>I parametri di uscita delle impostazioni di trasmissione non sono validi.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>Le impostazioni di trasmissione non sono ancora inizializzate.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>I preset di trasmissione salvati non sono validi.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Numero massimo di preset raggiunto. Elimina prima quelli che non usi più.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>La chiave di trasmissione è troppo lunga per essere salvata.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Impossibile cifrare la chiave di trasmissione; impostazioni non salvate.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>La chiave di trasmissione salvata non è valida.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>L’utente attuale non può decifrare la chiave di trasmissione salvata.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Salvataggio delle impostazioni di trasmissione non riuscito.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Preset predefinito</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Impostazioni di trasmissione</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Preset personalizzati</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Nome della piattaforma</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Chiave di trasmissione</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Mostra chiave di trasmissione</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Nascondi chiave di trasmissione</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>I preset sono salvati su questo computer e si possono modificare o eliminare in ogni momento</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Inserisci un nome facile da riconoscere</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Ad esempio: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> o </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Fornita dalla piattaforma; può restare vuota se l’indirizzo del server contiene già il percorso completo.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Salva preset</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Aggiorna preset</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Elimina preset</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Nuovo</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Inserisci il nome della piattaforma.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>Il nome della piattaforma non può superare 80 caratteri.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Inserisci l’indirizzo del server di trasmissione.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>L’indirizzo del server è troppo lungo.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>L’indirizzo del server non può contenere spazi.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Inserisci un indirizzo rtmp:// o rtmps:// valido.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Esiste già un preset con questo nome. Usa un altro nome.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Preset salvato.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Preset aggiornato.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Preset eliminato.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>Le impostazioni attuali sono utilizzabili ma non possono essere salvate.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Eliminare il preset «%1»?</translation>
    </message>
</context>
</TS>
