<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>Quét để đăng nhập</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>Vui lòng đồng ý với thỏa thuận trước</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>Quét mã QR bằng &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; để đăng nhập</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>Tôi đồng ý với &lt;a href=&quot;privacy&quot;&gt;Chính sách quyền riêng tư&lt;/a&gt; và &lt;a href=&quot;terms&quot;&gt;Điều khoản dịch vụ&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>Đã là phiên bản mới nhất</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Cập nhật phần mềm</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>Có gì mới</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>Nếu quá lâu, hãy tải xuống từ trang web</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>Hủy cập nhật</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
