<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Ещё</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Свернуть</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Версия:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Проверить обновления</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>Мобильное приложение</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Справочный центр</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Сообщество</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>Ethernet</translation>
    </message>
</context>
</TS>
