<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Los parámetros de salida de la configuración de emisión no son válidos.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>La configuración de emisión aún no está inicializada.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>Los ajustes de emisión guardados no son válidos.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Se alcanzó el límite de ajustes. Elimina primero los que ya no uses.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>La clave de emisión es demasiado larga para guardarla.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>No se puede cifrar la clave de emisión; la configuración no se guardó.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>La clave de emisión guardada no es válida.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>El usuario actual no puede descifrar la clave de emisión guardada.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>No se pudo guardar la configuración de emisión.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Ajuste predeterminado</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Configuración de emisión</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Ajustes personalizados</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Nombre de la plataforma</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Clave de emisión</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Mostrar clave de emisión</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Ocultar clave de emisión</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Los ajustes se guardan en este equipo y se pueden cambiar o eliminar en cualquier momento</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Escribe un nombre fácil de reconocer</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Por ejemplo: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> o </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>La facilita tu plataforma; puede quedar vacía si la dirección del servidor ya incluye la ruta completa.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Guardar ajuste</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Actualizar ajuste</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Eliminar ajuste</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Nuevo</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Escribe el nombre de la plataforma.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>El nombre de la plataforma no puede superar los 80 caracteres.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Escribe la dirección del servidor de emisión.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>La dirección del servidor es demasiado larga.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>La dirección del servidor no puede contener espacios.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Escribe una dirección rtmp:// o rtmps:// válida.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Ya existe un ajuste con ese nombre. Usa otro nombre.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Ajuste guardado.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Ajuste actualizado.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Ajuste eliminado.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>La configuración actual se puede usar, pero no se puede guardar.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>¿Eliminar el ajuste «%1»?</translation>
    </message>
</context>
</TS>
