<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_SA" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>معلمات الإخراج لإعدادات البث غير صالحة.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>لم تتم تهيئة إعدادات البث بعد.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>إعدادات البث المسبقة المحفوظة غير صالحة.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>تم بلوغ الحد الأقصى للإعدادات المسبقة. احذف أولاً ما لم تعد تستخدمه.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>مفتاح البث أطول من أن يُحفظ.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>تعذّر تشفير مفتاح البث؛ لم تُحفظ الإعدادات.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>مفتاح البث المحفوظ غير صالح.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>لا يستطيع المستخدم الحالي فك تشفير مفتاح البث المحفوظ.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>فشل حفظ إعدادات البث.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>الإعداد المسبق الافتراضي</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>إعدادات البث</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>إعدادات مسبقة مخصصة</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>اسم المنصة</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>الخادم</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>مفتاح البث</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>إظهار مفتاح البث</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>إخفاء مفتاح البث</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>تُحفظ الإعدادات المسبقة على هذا الحاسوب ويمكن تعديلها أو حذفها في أي وقت</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>أدخل اسماً يسهل تمييزه</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>مثال: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> أو </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>توفره منصة البث؛ يمكن تركه فارغاً إذا كان عنوان الخادم يتضمن المسار الكامل.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>حفظ الإعداد المسبق</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>تحديث الإعداد المسبق</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>حذف الإعداد المسبق</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ جديد</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>أدخل اسم المنصة.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>لا يمكن أن يتجاوز اسم المنصة 80 حرفاً.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>أدخل عنوان خادم البث.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>عنوان الخادم طويل جداً.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>لا يمكن أن يحتوي عنوان الخادم على مسافات.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>أدخل عنوان rtmp:// أو rtmps:// صالحاً.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>يوجد إعداد مسبق بهذا الاسم. استخدم اسماً آخر.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>تم حفظ الإعداد المسبق.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>تم تحديث الإعداد المسبق.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>تم حذف الإعداد المسبق.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>يمكن استخدام الإعدادات الحالية لكن لا يمكن حفظها.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>هل تريد حذف الإعداد المسبق "%1"؟</translation>
    </message>
</context>
</TS>
