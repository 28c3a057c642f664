<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Os parâmetros de saída das definições de transmissão são inválidos.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>As definições de transmissão ainda não foram inicializadas.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>As predefinições de transmissão guardadas são inválidas.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Limite de predefinições atingido. Elimine primeiro as que já não usa.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>A chave de transmissão é demasiado longa para ser guardada.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Não é possível cifrar a chave de transmissão; as definições não foram guardadas.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>A chave de transmissão guardada é inválida.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>O utilizador atual não consegue decifrar a chave de transmissão guardada.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Falha ao guardar as definições de transmissão.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Predefinição padrão</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Definições de transmissão</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Predefinições personalizadas</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Nome da plataforma</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Chave de transmissão</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Mostrar chave de transmissão</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Ocultar chave de transmissão</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>As predefinições ficam neste computador e podem ser alteradas ou eliminadas a qualquer momento</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Introduza um nome fácil de reconhecer</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Por exemplo: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> ou </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Fornecida pela plataforma; pode ficar vazia se o endereço do servidor já tiver o caminho completo.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Guardar predefinição</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Atualizar predefinição</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Eliminar predefinição</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Nova</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Introduza o nome da plataforma.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>O nome da plataforma não pode exceder 80 caracteres.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Introduza o endereço do servidor de transmissão.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>O endereço do servidor é demasiado longo.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>O endereço do servidor não pode conter espaços.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Introduza um endereço rtmp:// ou rtmps:// válido.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Já existe uma predefinição com este nome. Use outro nome.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Predefinição guardada.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Predefinição atualizada.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Predefinição eliminada.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>As definições atuais podem ser usadas, mas não podem ser guardadas.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Eliminar a predefinição «%1»?</translation>
    </message>
</context>
</TS>
