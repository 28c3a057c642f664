<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Đang phát trực tiếp...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Đang phát, nhấn để dừng</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Đã tắt tiếng loa</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Tắt tiếng loa</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Đã tắt tiếng micrô</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Chưa ghim trên cùng</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Đã ghim trên cùng</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Trước</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Tiếp</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Cắt thành 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Đặt lại</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Âm lượng</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Cài đặt loa</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Phóng to</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Không thể thực hiện khi đang phát.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Dọc 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Ngang 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Thoát toàn màn hình</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Toàn màn hình</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Kết thúc truyền màn hình</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Dừng phát</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Dừng phát hiện tại?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>Hình ảnh tệp chưa sẵn sàng, vui lòng thử lại sau.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>Không thể bắt đầu video tệp; hãy chắc tệp đang phát.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>Không thể khởi động bộ mã hóa H.264.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>Không thể khởi động bộ mã hóa AAC.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>Không thể bắt đầu âm thanh phát.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Không thể mở micrô; luồng phát chỉ có âm thanh của phiên truyền.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>Không thể bắt đầu phát.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>Không thể bắt đầu video phát.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Một luồng khác đang dùng bộ mã hóa AAC; hãy dừng nó trước.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>Âm thanh điện thoại chưa sẵn sàng; kiểm tra kết nối rồi thử lại.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Một luồng khác đang dùng thu âm; hãy dừng nó trước.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Đã dừng phát</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Mạng không ổn định, kết nối lại thất bại. Hãy thử lại khi mạng ổn định.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Kết nối quá thời gian; kiểm tra mạng và địa chỉ phát.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>Máy chủ từ chối kết nối; kiểm tra địa chỉ, khóa và trạng thái phát.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Không truy cập được máy chủ phát; kiểm tra mạng hoặc tường lửa.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>Kết nối bảo mật thất bại; kiểm tra giờ hệ thống và mạng.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>Xử lý video đã dừng; kiểm tra hình ảnh rồi thử lại.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>Xử lý âm thanh đã dừng; kiểm tra thiết bị âm thanh rồi thử lại.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>Máy chủ không nhận luồng phát; kiểm tra khóa và trạng thái phát.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>Kết nối phát bị ngắt; thử lại khi mạng ổn định.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Kiểm tra mạng, địa chỉ phát và khóa rồi thử lại.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Dừng phát (đang kết nối)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Dừng phát (đang phát)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Dừng phát (đang kết nối lại)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Đang dừng phát</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Phát lại</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>Tốc độ khung:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Đang kết nối máy chủ phát...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Đã bắt đầu phát</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Mất mạng, đang kết nối lại...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Đang dừng phát...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Cài đặt loa</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Cài đặt micrô</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Làm mới micrô</translation>
    </message>
</context>
</TS>
