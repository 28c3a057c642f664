<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Недопустимые выходные параметры настроек трансляции.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>Настройки трансляции ещё не инициализированы.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>Сохранённые шаблоны трансляции недействительны.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Достигнут предел шаблонов. Сначала удалите ненужные.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>Ключ трансляции слишком длинный для сохранения.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Не удалось зашифровать ключ трансляции; настройки не сохранены.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>Сохранённый ключ трансляции недействителен.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>Текущий пользователь не может расшифровать сохранённый ключ трансляции.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Не удалось сохранить настройки трансляции.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Шаблон по умолчанию</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Настройки трансляции</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Свои шаблоны</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Название платформы</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Сервер</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Ключ трансляции</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Показать ключ трансляции</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Скрыть ключ трансляции</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Шаблоны хранятся на этом компьютере, их можно изменить или удалить в любое время</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Введите понятное название шаблона</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Например: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> или </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Выдаётся платформой; можно оставить пустым, если адрес сервера уже содержит полный путь.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Сохранить шаблон</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Обновить шаблон</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Удалить шаблон</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Новый</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Введите название платформы.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>Название платформы не может быть длиннее 80 символов.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Введите адрес сервера трансляции.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>Адрес сервера слишком длинный.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>Адрес сервера не может содержать пробелы.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Введите правильный адрес rtmp:// или rtmps://.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Шаблон с таким названием уже есть. Выберите другое название.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Шаблон сохранён.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Шаблон обновлён.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Шаблон удалён.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>Текущие настройки можно использовать, но сохранить их нельзя.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Удалить шаблон «%1»?</translation>
    </message>
</context>
</TS>
