<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms_MY">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Senarai media</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Sembunyikan senarai media</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Tambah media</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Padam media</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Alih ke atas</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Alih ke bawah</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Alih ke paling atas</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Alih ke paling bawah</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Pilih fail video</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Fail video (*.mp4);;Semua fail (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Jeda</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Ulang satu</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Ulang senarai</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Pilih daripada komputer</translation>
    </message>
</context>
</TS>
