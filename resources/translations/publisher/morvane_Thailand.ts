<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="th_TH" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>พารามิเตอร์เอาต์พุตของการตั้งค่าสตรีมไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>การตั้งค่าสตรีมยังไม่ได้เริ่มต้น</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>ค่าที่ตั้งไว้ของสตรีมที่บันทึกไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>ค่าที่ตั้งไว้ครบจำนวนสูงสุดแล้ว โปรดลบรายการที่ไม่ใช้ก่อน</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>คีย์สตรีมยาวเกินกว่าจะบันทึกได้</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>ไม่สามารถเข้ารหัสคีย์สตรีม จึงไม่ได้บันทึกการตั้งค่า</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>คีย์สตรีมที่บันทึกไว้ไม่ถูกต้อง</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>ผู้ใช้ปัจจุบันถอดรหัสคีย์สตรีมที่บันทึกไว้ไม่ได้</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>บันทึกการตั้งค่าสตรีมไม่สำเร็จ</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>ค่าที่ตั้งไว้เริ่มต้น</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>การตั้งค่าสตรีม</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>ค่าที่ตั้งไว้ของฉัน</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>ชื่อแพลตฟอร์ม</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>เซิร์ฟเวอร์</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>คีย์สตรีม</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>แสดงคีย์สตรีม</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>ซ่อนคีย์สตรีม</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>ค่าที่ตั้งไว้บันทึกในเครื่องนี้ และแก้ไขหรือลบได้ทุกเมื่อ</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>ป้อนชื่อที่จำได้ง่าย</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>ตัวอย่าง: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> หรือ </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>แพลตฟอร์มสตรีมเป็นผู้ให้ ปล่อยว่างได้หากที่อยู่เซิร์ฟเวอร์มีเส้นทางครบแล้ว</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>บันทึกค่าที่ตั้งไว้</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>อัปเดตค่าที่ตั้งไว้</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>ลบค่าที่ตั้งไว้</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ ใหม่</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1 รายการ</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>โปรดป้อนชื่อแพลตฟอร์ม</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>ชื่อแพลตฟอร์มยาวได้ไม่เกิน 80 ตัวอักษร</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>โปรดป้อนที่อยู่เซิร์ฟเวอร์สตรีม</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>ที่อยู่เซิร์ฟเวอร์ยาวเกินไป</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>ที่อยู่เซิร์ฟเวอร์ต้องไม่มีช่องว่าง</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>โปรดป้อนที่อยู่ rtmp:// หรือ rtmps:// ที่ถูกต้อง</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>มีค่าที่ตั้งไว้ชื่อนี้อยู่แล้ว โปรดใช้ชื่ออื่น</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>บันทึกค่าที่ตั้งไว้แล้ว</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>อัปเดตค่าที่ตั้งไว้แล้ว</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>ลบค่าที่ตั้งไว้แล้ว</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>ใช้การตั้งค่าปัจจุบันต่อได้ แต่บันทึกไม่ได้</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>ลบค่าที่ตั้งไว้ "%1" หรือไม่</translation>
    </message>
</context>
</TS>
