<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Список материалов</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Скрыть список материалов</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Добавить материалы</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Удалить материал</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Вверх</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Вниз</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>В начало</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>В конец</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Выбрать видеофайлы</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Видеофайлы (*.mp4);;Все файлы (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Воспроизвести</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Повторять один</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Повторять список</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Выбрать на компьютере</translation>
    </message>
</context>
</TS>
