<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Versión:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Buscar actualizaciones</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>App móvil</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Centro de ayuda</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Comunidad</translation>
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
        <translation>Cable</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>Esperando conexión</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>La primera transmisión puede tardar un poco, espere</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Archivos locales</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Conectar un dispositivo</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: abre Morvane y elige el nombre de este ordenador</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: en Duplicar pantalla, elige el nombre de este ordenador</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>El teléfono y el ordenador deben estar en la misma red</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>¿No sabes cómo? Haz clic aquí</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Explorar carpetas locales para elegir archivos</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Abrir la app del teléfono</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Conectar el cable</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Conecta el teléfono al ordenador con su cable USB</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Empezar</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>La transmisión empieza sola cuando el teléfono se conecta</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Desconecta el cable del teléfono para terminar la transmisión</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>PC：</source>
        <translation>PC:</translation>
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
