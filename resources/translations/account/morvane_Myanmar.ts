<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="my_MM">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>扫码登录</source>
        <translation>ဝင်ရောက်ရန် စကင်ဖတ်ပါ</translation>
    </message>
    <message>
        <source>请先勾选同意协议</source>
        <translation>ကျေးဇူးပြု၍ သဘောတူညီချက်ကို ဦးစွာလက်ခံပါ</translation>
    </message>
    <message>
        <source>请用&lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; 扫描二维码登录</source>
        <translation>ဝင်ရောက်ရန် &lt;a href=&quot;appdown&quot;&gt;Morvane&lt;/a&gt; ဖြင့် QR ကုဒ်ကို စကင်ဖတ်ပါ</translation>
    </message>
    <message>
        <source>同意 &lt;a href=&quot;privacy&quot;&gt;隐私政策&lt;/a&gt; 和 &lt;a href=&quot;terms&quot;&gt;服务协议&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;privacy&quot;&gt;ကိုယ်ရေးအချက်အလက်မူဝါဒ&lt;/a&gt; နှင့် &lt;a href=&quot;terms&quot;&gt;ဝန်ဆောင်မှုစည်းမျဉ်းများ&lt;/a&gt; ကို သဘောတူပါသည်</translation>
    </message>
    <message>
        <source>已是最新版</source>
        <translation>နောက်ဆုံးဗားရှင်း ဖြစ်ပါသည်</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>ဆော့ဖ်ဝဲ အပ်ဒိတ်</translation>
    </message>
    <message>
        <source>新版本更新内容</source>
        <translation>အသစ်များ</translation>
    </message>
    <message>
        <source>若长时间卡住，请前往官网下载</source>
        <translation>ကြာမြင့်နေပါက ဝဘ်ဆိုက်မှ ဒေါင်းလုဒ်လုပ်ပါ</translation>
    </message>
    <message>
        <source>取消更新</source>
        <translation>အပ်ဒိတ်ကို ပယ်ဖျက်ရန်</translation>
    </message>
    <message>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
</context>
</TS>
