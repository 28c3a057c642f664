<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Không có micro</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Tất cả tệp phải cùng dọc hoặc cùng ngang.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Không thể xóa video đang phát.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Không lấy được thông tin điện thoại:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Đang có phiên truyền màn hình khác!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Hãy đăng nhập để truyền màn hình.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Đã ở tỉ lệ 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Không đọc được thông tin video. Hãy kiểm tra tệp có bị hỏng không!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Không có luồng âm thanh/video. Hãy kiểm tra tệp có bị hỏng không!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Không phải tệp video, không thể phát!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Không lưu được ảnh đại diện.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Hãy đóng Video Account rồi thử lại. Mở lại sau khi truyền thành công!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Hãy gỡ iOS Screen Cast hoặc camera điện thoại khỏi Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Hãy gỡ iOS Screen Cast hoặc camera điện thoại khỏi Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Hãy thoát Aisi Assistant trước, rồi bật truyền có dây của Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Kiểm tra ứng dụng trên điện thoại đã đăng nhập chưa, rồi chạm "Cho phép truyền"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Vui lòng đăng nhập trước.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Không có thiết bị phát âm thanh. Hãy cắm tai nghe hoặc loa</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Không đọc được kích thước màn hình. Nếu dùng hai màn hình, hãy đặt màn hình chính.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Khởi tạo thất bại. Hãy cập nhật driver âm thanh/video rồi thử lại.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Xung đột installer_x64.exe! Hãy tắt nó trong Task Manager rồi truyền lại</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>Xung đột với usbmuxd! Nó đang chiếm iPhone. Dừng nó trong terminal bằng [sudo systemctl stop usbmuxd]; sau đó việc truyền màn hình sẽ tự bắt đầu</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Người dùng này không thể dùng thiết bị USB %1 của điện thoại. Quy tắc truy cập đã được ghi vào %2. Với quyền quản trị, hãy lưu quy tắc bên dưới thành %3, rồi rút và cắm lại điện thoại:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Không tải được nhóm WhatsApp, email hoặc liên kết ứng dụng. Hãy kiểm tra mạng!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Không hỗ trợ định dạng tệp này</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Thiết bị đã ngắt kết nối. Hãy cắm lại và thử lại.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Mạng chậm. Hãy kiểm tra kết nối.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>Đang bật gỡ lỗi USB! Hãy tắt rồi cắm lại cáp</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Hết thời gian kết nối. Thử lại! Nếu lặp lại, hãy khởi động lại điện thoại</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Thông báo</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Xác nhận</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Đóng cửa sổ phát?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Dừng truyền màn hình?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Chưa đăng nhập</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Đăng nhập để dùng mọi tính năng của Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Thu nhỏ xuống khay hệ thống</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Thoát</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Đã hiểu</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Camera đang bật</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Camera đang tắt</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Đổi chất lượng</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Quét bằng điện thoại để tải ứng dụng Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Quét để tải ứng dụng</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Tải từ trang web</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Bảo lưu mọi quyền</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Đóng</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Tài khoản của tôi</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Liên kết mời:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Đăng xuất</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Sao chép liên kết</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Hỗ trợ kỹ thuật</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Quét để vào nhóm WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Hỗ trợ trực tuyến</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Đội ngũ của chúng tôi trả lời ngay</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>Email liên hệ</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Trợ giúp</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Mẹo: vào nhóm để nhận tin phiên bản mới và mẹo dùng</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Tiếng Anh</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Tiếng Trung giản thể</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Tiếng Trung phồn thể</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Tiếng Indonesia</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Tiếng Mã Lai</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Tiếng Thái</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Tiếng Việt</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Tiếng Philippines</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Tiếng Miến Điện</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Tiếng Tây Ban Nha</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Tiếng Bồ Đào Nha</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Tiếng Ả Rập</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Tiếng Nhật</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Tiếng Thổ Nhĩ Kỳ</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Tiếng Ý</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Tiếng Đức</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Tiếng Pháp</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Tiếng Hàn</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Tiếng Nga</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Tiếng Ba Lan</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Tiếng Hà Lan</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>Tiếng Hindi</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>Tiếng Urdu</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>Tiếng Bengal</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Tiếng Ba Tư</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Cài đặt</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Khôi phục mặc định</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Luôn ở trên cùng</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Hỏi khi đóng</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Mặc định camera ảo:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Tên camera:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Đã áp dụng tên camera</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Chỉnh âm lượng micro</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Chỉnh khử tiếng ồn</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Chế độ phát trực tiếp</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Chế độ cuộc gọi</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Truyền màn hình</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Độ phân giải mặc định</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Chuẩn</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Cao</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Siêu nét</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Cần mạng nhanh</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Tốc độ khung hình tối đa</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Độ phân giải không dây</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Nếu mạng yếu, hãy dùng kết nối có dây</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Phím tắt</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Bật</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Tắt</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Chế độ này chỉ dành cho gọi video/thoại. Âm thanh có thể lỗi khi phát trực tiếp! Vẫn chuyển?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Chế độ này chỉ dành cho phát trực tiếp. Âm thanh có thể lỗi khi gọi video/thoại! Vẫn chuyển?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Hệ thống</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Micro</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Ngôn ngữ</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Bật/tắt camera</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Phát trực tiếp</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>Xoay 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>Bật/tắt 16:9</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Bật/tắt âm thanh</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Tắt tiếng micro</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Hiện tốc độ khung hình</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Làm mới micro</translation>
    </message>
</context>
</TS>
