<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>Khôi phục</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Thoát</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Đăng nhập</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>Thêm</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Thu nhỏ</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>Phiên bản:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Kiểm tra cập nhật</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>Ứng dụng điện thoại</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>Trung tâm trợ giúp</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>Cộng đồng</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>Ethernet</translation>
    </message>
</context>
</TS>
