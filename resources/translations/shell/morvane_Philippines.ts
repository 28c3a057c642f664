<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Ibalik</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Lumabas</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Mag-log in</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Iba pa</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>I-minimize</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Bersyon:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Tingnan ang update</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>App sa telepono</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Help Center</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Komunidad</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>Ethernet</translation>
    </message>
</context>
</TS>
