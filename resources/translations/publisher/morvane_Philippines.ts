<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil_PH" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Hindi wasto ang mga output parameter ng setting ng stream.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>Hindi pa nasisimulan ang mga setting ng stream.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>Hindi wasto ang mga naka-save na preset ng stream.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Naabot na ang limitasyon ng preset. Burahin muna ang mga hindi na ginagamit.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>Masyadong mahaba ang stream key para i-save.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Hindi ma-encrypt ang stream key; hindi na-save ang mga setting.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>Hindi wasto ang naka-save na stream key.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>Hindi ma-decrypt ng kasalukuyang user ang naka-save na stream key.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Nabigo ang pag-save ng mga setting ng stream.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Default na preset</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Mga setting ng stream</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Mga sariling preset</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Pangalan ng platform</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Stream key</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Ipakita ang stream key</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Itago ang stream key</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Naka-save ang mga preset sa computer na ito at maaaring baguhin o burahin anumang oras</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Maglagay ng pangalang madaling makilala</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Halimbawa: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> o </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Ibinibigay ng streaming platform; puwedeng iwanang blangko kung buo na ang path sa address ng server.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>I-save ang preset</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>I-update ang preset</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Burahin ang preset</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Bago</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Ilagay ang pangalan ng platform.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>Hindi puwedeng lumampas sa 80 character ang pangalan ng platform.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Ilagay ang address ng streaming server.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>Masyadong mahaba ang address ng server.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>Hindi puwedeng may espasyo ang address ng server.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Maglagay ng wastong rtmp:// o rtmps:// na address.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>May preset na may ganitong pangalan. Gumamit ng ibang pangalan.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Na-save ang preset.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Na-update ang preset.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Nabura ang preset.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>Magagamit ang kasalukuyang setting pero hindi ito ma-save.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Burahin ang preset na "%1"?</translation>
    </message>
</context>
</TS>
