<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>송출 캔버스의 너비와 높이는 4096 이하의 양의 짝수여야 합니다.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Android Wi-Fi 영상 소스 설정이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Android Wi-Fi 송출 영상 소스가 아직 중지되지 않았습니다.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Android Wi-Fi 송출 영상 스레드를 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Android Wi-Fi 송출 인코딩 설정이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Android Wi-Fi 송출 요청이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Android Wi-Fi H.264 인코더가 아직 중지되지 않았습니다.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Android Wi-Fi 송출 영상 소스가 아직 시작되지 않았습니다.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Android 유선 영상 소스 설정이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Android 유선 송출 영상 소스가 아직 중지되지 않았습니다.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Android 유선 송출 영상 스레드를 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Android 유선 송출 인코딩 설정이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Android 유선 송출 요청이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Android 유선 H.264 인코더가 아직 중지되지 않았습니다.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Android 유선 송출 영상 소스가 아직 시작되지 않았습니다.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Apple Wi-Fi 영상 소스 설정이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Apple Wi-Fi 송출 영상 소스가 아직 중지되지 않았습니다.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Apple Wi-Fi 송출 영상 스레드를 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Apple Wi-Fi 송출 인코딩 설정이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Apple Wi-Fi 송출 요청이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Apple Wi-Fi H.264 인코더가 아직 중지되지 않았습니다.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Apple Wi-Fi 송출 영상 소스가 아직 시작되지 않았습니다.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Apple 유선 영상 소스 설정이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Apple 유선 송출 영상 소스가 아직 중지되지 않았습니다.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Apple 유선 송출 영상 스레드를 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Apple 유선 송출 인코딩 설정이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Apple 유선 송출 요청이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Apple 유선 H.264 인코더가 아직 중지되지 않았습니다.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Apple 유선 송출 영상 소스가 아직 시작되지 않았습니다.</translation>
    </message>
</context>
</TS>
