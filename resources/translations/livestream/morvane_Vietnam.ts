<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>Chiều rộng và chiều cao khung phát trực tiếp phải là số chẵn dương không quá 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>Thiết lập nguồn video Android Wi-Fi không hợp lệ.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>Nguồn video phát trực tiếp Android Wi-Fi chưa dừng.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Không thể tạo luồng video phát trực tiếp Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>Thiết lập mã hóa phát trực tiếp Android Wi-Fi không hợp lệ.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>Yêu cầu phát trực tiếp Android Wi-Fi không hợp lệ.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>Bộ mã hóa H.264 Android Wi-Fi chưa dừng.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>Nguồn video phát trực tiếp Android Wi-Fi chưa khởi động.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>Thiết lập nguồn video Android có dây không hợp lệ.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>Nguồn video phát trực tiếp Android có dây chưa dừng.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Không thể tạo luồng video phát trực tiếp Android có dây.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>Thiết lập mã hóa phát trực tiếp Android có dây không hợp lệ.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>Yêu cầu phát trực tiếp Android có dây không hợp lệ.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>Bộ mã hóa H.264 Android có dây chưa dừng.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>Nguồn video phát trực tiếp Android có dây chưa khởi động.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>Thiết lập nguồn video Apple Wi-Fi không hợp lệ.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>Nguồn video phát trực tiếp Apple Wi-Fi chưa dừng.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Không thể tạo luồng video phát trực tiếp Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>Thiết lập mã hóa phát trực tiếp Apple Wi-Fi không hợp lệ.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>Yêu cầu phát trực tiếp Apple Wi-Fi không hợp lệ.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>Bộ mã hóa H.264 Apple Wi-Fi chưa dừng.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>Nguồn video phát trực tiếp Apple Wi-Fi chưa khởi động.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>Thiết lập nguồn video Apple có dây không hợp lệ.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>Nguồn video phát trực tiếp Apple có dây chưa dừng.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Không thể tạo luồng video phát trực tiếp Apple có dây.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>Thiết lập mã hóa phát trực tiếp Apple có dây không hợp lệ.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>Yêu cầu phát trực tiếp Apple có dây không hợp lệ.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>Bộ mã hóa H.264 Apple có dây chưa dừng.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>Nguồn video phát trực tiếp Apple có dây chưa khởi động.</translation>
    </message>
</context>
</TS>
