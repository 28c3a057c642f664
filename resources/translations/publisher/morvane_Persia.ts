<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa_IR" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>پارامترهای خروجی تنظیمات پخش نامعتبر است.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>تنظیمات پخش هنوز آماده نشده است.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>پیش‌تنظیم‌های پخش ذخیره‌شده نامعتبر است.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>تعداد پیش‌تنظیم‌ها به حداکثر رسیده است. ابتدا موارد بی‌استفاده را حذف کنید.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>کلید پخش برای ذخیره بیش از حد طولانی است.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>کلید پخش رمزگذاری نشد؛ تنظیمات ذخیره نشد.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>کلید پخش ذخیره‌شده نامعتبر است.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>کاربر فعلی نمی‌تواند کلید پخش ذخیره‌شده را رمزگشایی کند.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>ذخیره تنظیمات پخش ناموفق بود.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>پیش‌تنظیم پیش‌فرض</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>تنظیمات پخش</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>پیش‌تنظیم‌های سفارشی</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>نام پلتفرم</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>سرور</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>کلید پخش</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>نمایش کلید پخش</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>پنهان کردن کلید پخش</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>پیش‌تنظیم‌ها روی همین رایانه ذخیره می‌شوند و هر زمان قابل ویرایش یا حذف‌اند</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>نامی قابل تشخیص وارد کنید</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>برای مثال: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> یا </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>پلتفرم پخش آن را می‌دهد؛ اگر نشانی سرور مسیر کامل را دارد، می‌توان خالی گذاشت.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>ذخیره پیش‌تنظیم</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>به‌روزرسانی پیش‌تنظیم</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>حذف پیش‌تنظیم</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ جدید</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>نام پلتفرم را وارد کنید.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>نام پلتفرم نمی‌تواند بیش از 80 نویسه باشد.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>نشانی سرور پخش را وارد کنید.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>نشانی سرور بیش از حد طولانی است.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>نشانی سرور نمی‌تواند فاصله داشته باشد.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>یک نشانی rtmp:// یا rtmps:// معتبر وارد کنید.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>پیش‌تنظیمی با این نام وجود دارد. نام دیگری بگذارید.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>پیش‌تنظیم ذخیره شد.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>پیش‌تنظیم به‌روز شد.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>پیش‌تنظیم حذف شد.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>تنظیمات فعلی قابل استفاده است اما ذخیره نمی‌شود.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>پیش‌تنظیم «%1» حذف شود؟</translation>
    </message>
</context>
</TS>
