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
    <message>
        <source>无线</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>Cáp</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>Đang chờ kết nối</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>Lần truyền đầu có thể hơi lâu, vui lòng chờ</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>Tệp trên máy</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Kết nối thiết bị</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: mở Morvane và chọn tên máy tính này</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: trong Phản chiếu màn hình, chọn tên máy tính này</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>Điện thoại và máy tính phải cùng một mạng</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>Chưa biết cách dùng? Bấm vào đây</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>Duyệt thư mục trên máy để chọn tệp</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>Mở ứng dụng điện thoại</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>Cắm cáp</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>Nối điện thoại với máy tính bằng cáp USB</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>Bắt đầu</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>Tự động truyền khi điện thoại đã kết nối</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>Rút cáp điện thoại để kết thúc truyền</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>PC：</source>
        <translation>PC:</translation>
    </message>
    <message>
        <source>IP：</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>WIFI：</source>
        <translation>Wi-Fi:</translation>
    </message>
</context>
</TS>
