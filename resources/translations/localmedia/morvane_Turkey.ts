<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Medya listesi</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Medya listesini gizle</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Medya ekle</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Medyayı sil</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Yukarı taşı</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Aşağı taşı</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>En üste taşı</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>En alta taşı</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Video dosyalarını seç</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Video dosyaları (*.mp4);;Tüm dosyalar (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Duraklat</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Oynat</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Tekini tekrarla</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Listeyi tekrarla</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Bilgisayardan seç</translation>
    </message>
</context>
</TS>
