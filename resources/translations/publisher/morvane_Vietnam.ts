<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Tham số đầu ra của cài đặt phát trực tiếp không hợp lệ.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>Cài đặt phát trực tiếp chưa được khởi tạo.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>Các cấu hình phát đã lưu không hợp lệ.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Đã đạt số cấu hình tối đa. Hãy xóa các cấu hình không dùng trước.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>Khóa luồng quá dài, không thể lưu.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Không thể mã hóa khóa luồng; cài đặt chưa được lưu.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>Khóa luồng đã lưu không hợp lệ.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>Người dùng hiện tại không thể giải mã khóa luồng đã lưu.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Lưu cài đặt phát trực tiếp thất bại.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Cấu hình mặc định</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Cài đặt phát trực tiếp</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Cấu hình tùy chỉnh</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Tên nền tảng</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Máy chủ</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Khóa luồng</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Hiện khóa luồng</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Ẩn khóa luồng</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Cấu hình được lưu trên máy này và có thể sửa hoặc xóa bất cứ lúc nào</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Nhập tên cấu hình dễ nhận biết</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Ví dụ: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> hoặc </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Do nền tảng phát cung cấp; có thể để trống nếu địa chỉ máy chủ đã có đường dẫn đầy đủ.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Lưu cấu hình</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Cập nhật cấu hình</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Xóa cấu hình</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Mới</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Hãy nhập tên nền tảng.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>Tên nền tảng không được quá 80 ký tự.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Hãy nhập địa chỉ máy chủ phát.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>Địa chỉ máy chủ quá dài.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>Địa chỉ máy chủ không được chứa khoảng trắng.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Hãy nhập địa chỉ rtmp:// hoặc rtmps:// hợp lệ.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Đã có cấu hình cùng tên. Hãy dùng tên khác.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Đã lưu cấu hình.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Đã cập nhật cấu hình.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Đã xóa cấu hình.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>Cài đặt hiện tại vẫn dùng được nhưng không thể lưu.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Xóa cấu hình "%1"?</translation>
    </message>
</context>
</TS>
