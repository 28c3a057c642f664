<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ur_PK" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>اسٹریم ترتیبات کے آؤٹ پٹ پیرامیٹر غلط ہیں۔</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>اسٹریم ترتیبات ابھی شروع نہیں ہوئیں۔</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>محفوظ اسٹریم پری سیٹ غلط ہیں۔</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>پری سیٹ کی حد پوری ہو گئی۔ پہلے غیر ضروری پری سیٹ حذف کریں۔</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>اسٹریم کلید محفوظ کرنے کے لیے بہت لمبی ہے۔</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>اسٹریم کلید خفیہ نہیں ہو سکی؛ ترتیبات محفوظ نہیں ہوئیں۔</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>محفوظ اسٹریم کلید غلط ہے۔</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>موجودہ صارف محفوظ اسٹریم کلید نہیں کھول سکتا۔</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>اسٹریم ترتیبات محفوظ نہیں ہو سکیں۔</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>طے شدہ پری سیٹ</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>اسٹریم ترتیبات</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>اپنے پری سیٹ</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>پلیٹ فارم کا نام</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>سرور</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>اسٹریم کلید</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>اسٹریم کلید دکھائیں</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>اسٹریم کلید چھپائیں</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>پری سیٹ اسی کمپیوٹر پر محفوظ ہوتے ہیں اور کبھی بھی بدلے یا حذف کیے جا سکتے ہیں</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>آسانی سے پہچانا جانے والا نام لکھیں</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>مثال: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> یا </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>اسٹریمنگ پلیٹ فارم فراہم کرتا ہے؛ اگر سرور کے پتے میں پورا راستہ ہو تو خالی چھوڑ سکتے ہیں۔</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>پری سیٹ محفوظ کریں</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>پری سیٹ اپ ڈیٹ کریں</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>پری سیٹ حذف کریں</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ نیا</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>پلیٹ فارم کا نام لکھیں۔</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>پلیٹ فارم کا نام 80 حروف سے زیادہ نہیں ہو سکتا۔</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>اسٹریم سرور کا پتہ لکھیں۔</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>سرور کا پتہ بہت لمبا ہے۔</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>سرور کے پتے میں خالی جگہ نہیں ہو سکتی۔</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>درست rtmp:// یا rtmps:// پتہ لکھیں۔</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>اس نام کا پری سیٹ پہلے سے موجود ہے۔ کوئی اور نام رکھیں۔</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>پری سیٹ محفوظ ہو گیا۔</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>پری سیٹ اپ ڈیٹ ہو گیا۔</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>پری سیٹ حذف ہو گیا۔</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>موجودہ ترتیبات استعمال ہو سکتی ہیں مگر محفوظ نہیں ہو سکتیں۔</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>پری سیٹ "%1" حذف کریں؟</translation>
    </message>
</context>
</TS>
