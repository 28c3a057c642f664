<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="th_TH">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>สแกนเพื่อเข้าสู่ระบบ</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>โปรดยอมรับข้อตกลงก่อน</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>สแกนคิวอาร์โค้ดด้วย &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; เพื่อเข้าสู่ระบบ</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>ฉันยอมรับ&lt;a href=&quot;privacy&quot;&gt;นโยบายความเป็นส่วนตัว&lt;/a&gt;และ&lt;a href=&quot;terms&quot;&gt;ข้อกำหนดการให้บริการ&lt;/a&gt;</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>เป็นเวอร์ชันล่าสุดแล้ว</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>อัปเดตซอฟต์แวร์</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>มีอะไรใหม่</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>หากใช้เวลานานเกินไป โปรดดาวน์โหลดจากเว็บไซต์</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>ยกเลิกการอัปเดต</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
