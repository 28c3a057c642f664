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
    <message>
        <source>无线</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>Кабель</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>Ожидание подключения</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>Первая трансляция может занять время, подождите</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Локальные файлы</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Подключить устройство</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: откройте Morvane и выберите имя этого компьютера</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: в «Повторе экрана» выберите имя этого компьютера</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Телефон и компьютер должны быть в одной сети</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Не знаете как? Нажмите здесь</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Выберите файлы в локальных папках</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Откройте приложение на телефоне</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Подключите кабель</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Подключите телефон к компьютеру USB-кабелем</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Начать</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>Трансляция начнётся сама после подключения телефона</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Чтобы завершить трансляцию, отключите кабель телефона</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>PC：</source>
        <translation>ПК:</translation>
    </message>
    <message>
        <source>IP：</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>WIFI：</source>
        <translation>Wi-Fi:</translation>
    </message>
</context>
</TS>
