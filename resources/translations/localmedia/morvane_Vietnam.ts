<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>素材列表</source>
        <translation>Danh sách tư liệu</translation>
    </message>
    <message>
        <source>隐藏素材列表</source>
        <translation>Ẩn danh sách tư liệu</translation>
    </message>
    <message>
        <source>添加素材</source>
        <translation>Thêm tư liệu</translation>
    </message>
    <message>
        <source>删除素材</source>
        <translation>Xóa tư liệu</translation>
    </message>
    <message>
        <source>上移素材</source>
        <translation>Di chuyển lên</translation>
    </message>
    <message>
        <source>下移素材</source>
        <translation>Di chuyển xuống</translation>
    </message>
    <message>
        <source>置顶素材</source>
        <translation>Đưa lên đầu</translation>
    </message>
    <message>
        <source>置底素材</source>
        <translation>Đưa xuống cuối</translation>
    </message>
    <message>
        <source>选择视频文件</source>
        <translation>Chọn tệp video</translation>
    </message>
    <message>
        <source>视频文件 (*.mp4);;所有文件 (*.*)</source>
        <translation>Tệp video (*.mp4);;Tất cả tệp (*.*)</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Tạm dừng</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Phát</translation>
    </message>
    <message>
        <source>单循环播放</source>
        <translation>Lặp lại một mục</translation>
    </message>
    <message>
        <source>列表循环播放</source>
        <translation>Lặp lại danh sách</translation>
    </message>
    <message>
        <source>从电脑选择</source>
        <translation>Chọn từ máy tính</translation>
    </message>
</context>
</TS>
