<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>The push settings output parameters are invalid.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>The push settings are not initialised yet.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>The saved push presets are invalid.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>The preset limit is reached. Delete presets you no longer use first.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>The stream key is too long to be saved.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>The stream key cannot be encrypted; the settings were not saved.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>The saved stream key is invalid.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>The current user cannot decrypt the saved stream key.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Saving the push settings failed.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Default preset</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Push settings</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Custom presets</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Platform name</translation>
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
        <translation>Show stream key</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Hide stream key</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Presets are stored on this computer and can be updated or deleted at any time</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Enter a name you will recognise</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>For example: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> or </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Provided by your streaming platform; may stay empty if the server address already holds the full publishing path.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Save preset</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Update preset</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Delete preset</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ New</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Enter the platform name.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>The platform name cannot exceed 80 characters.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Enter the push server address.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>The server address is too long.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>The server address cannot contain blank characters.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Enter a valid rtmp:// or rtmps:// address.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>A preset with this name exists. Use another name.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Preset saved.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Preset updated.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Preset deleted.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>The current settings can still be used but cannot be saved.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Delete preset "%1"?</translation>
    </message>
</context>
</TS>
