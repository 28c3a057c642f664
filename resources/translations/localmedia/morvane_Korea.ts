<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>소재 목록</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>소재 목록 숨기기</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>소재 추가</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>소재 삭제</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>위로 이동</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>아래로 이동</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>맨 위로 이동</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>맨 아래로 이동</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>동영상 파일 선택</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>동영상 파일 (*.mp4);;모든 파일 (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>일시 정지</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>한 개 반복</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>목록 반복</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>컴퓨터에서 선택</translation>
    </message>
</context>
</TS>
