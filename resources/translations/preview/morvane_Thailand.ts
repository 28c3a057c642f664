<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="th_TH">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>กำลังสตรีม...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>กำลังสตรีม คลิกเพื่อหยุด</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>ปิดเสียงลำโพงแล้ว</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>ปิดเสียงลำโพง</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>ปิดเสียงไมโครโฟนแล้ว</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>ไม่ได้ปักหมุดไว้ด้านบน</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>ปักหมุดไว้ด้านบนแล้ว</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>ก่อนหน้า</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>ถัดไป</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>ครอบเป็น 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>รีเซ็ต</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>ระดับเสียง</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>การตั้งค่าลำโพง</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>ขยายใหญ่สุด</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>ทำไม่ได้ขณะสตรีม</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>แนวตั้ง 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>แนวนอน 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>ออกจากเต็มจอ</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>เต็มจอ</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>หยุดการแคสต์</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>หยุดสตรีม</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>หยุดสตรีมปัจจุบันหรือไม่</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>ภาพสื่อยังไม่พร้อม โปรดลองใหม่ในอีกสักครู่</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>เริ่มวิดีโอสื่อไม่ได้ โปรดตรวจว่าไฟล์กำลังเล่นอยู่</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>เริ่มตัวเข้ารหัส H.264 ไม่ได้</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>เริ่มตัวเข้ารหัส AAC ไม่ได้</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>เริ่มเสียงของสตรีมไม่ได้</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>ไม่สามารถเปิดไมโครโฟนได้ สตรีมจะมีเฉพาะเสียงจากการแคสต์</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>เริ่มสตรีมไม่ได้</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>เริ่มวิดีโอของสตรีมไม่ได้</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>สตรีมอื่นกำลังใช้ตัวเข้ารหัส AAC โปรดหยุดก่อน</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>เสียงจากโทรศัพท์ยังไม่พร้อม โปรดตรวจการเชื่อมต่อแล้วลองใหม่</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>สตรีมอื่นกำลังใช้การบันทึกเสียง โปรดหยุดก่อน</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>หยุดสตรีมแล้ว</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>เครือข่ายไม่เสถียร เชื่อมต่อใหม่ไม่สำเร็จ โปรดลองอีกครั้งเมื่อเครือข่ายกลับมา</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>การเชื่อมต่อหมดเวลา โปรดตรวจเครือข่ายและที่อยู่สตรีม</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>เซิร์ฟเวอร์ปฏิเสธการเชื่อมต่อ โปรดตรวจที่อยู่ คีย์ และสถานะถ่ายทอดสด</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>เข้าถึงเซิร์ฟเวอร์สตรีมไม่ได้ โปรดตรวจเครือข่ายหรือไฟร์วอลล์</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>การเชื่อมต่อที่ปลอดภัยล้มเหลว โปรดตรวจเวลาระบบและเครือข่าย</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>การประมวลผลวิดีโอหยุดแล้ว โปรดตรวจภาพแล้วลองใหม่</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>การประมวลผลเสียงหยุดแล้ว โปรดตรวจอุปกรณ์เสียงแล้วลองใหม่</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>เซิร์ฟเวอร์ไม่รับสตรีม โปรดตรวจคีย์และสถานะถ่ายทอดสด</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>การเชื่อมต่อสตรีมขาด โปรดลองอีกครั้งเมื่อเครือข่ายกลับมา</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>โปรดตรวจเครือข่าย ที่อยู่สตรีม และคีย์ แล้วลองใหม่</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>หยุดสตรีม (กำลังเชื่อมต่อ)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>หยุดสตรีม (กำลังถ่ายทอด)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>หยุดสตรีม (กำลังเชื่อมต่อใหม่)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>กำลังหยุดสตรีม</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>สตรีมอีกครั้ง</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>เฟรมเรต:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>กำลังเชื่อมต่อเซิร์ฟเวอร์สตรีม...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>เริ่มสตรีมแล้ว</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>เครือข่ายขาด กำลังเชื่อมต่อใหม่...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>กำลังหยุดสตรีม...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>การตั้งค่าลำโพง</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>การตั้งค่าไมโครโฟน</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>รีเฟรชไมโครโฟน</translation>
    </message>
</context>
</TS>
