<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="my" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>还原</source>
        <translation>ပြန်ဖွင့်ရန်</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>ထွက်ရန်</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>ဝင်ရောက်ရန်</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>နောက်ထပ်</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>ချုံ့ရန်</translation>
    </message>
    <message>
        <source>版本号:</source>
        <translation>ဗားရှင်း:</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>အပ်ဒိတ် စစ်ရန်</translation>
    </message>
    <message>
        <source>手机端下载</source>
        <translation>ဖုန်းအက်ပ်</translation>
    </message>
    <message>
        <source>帮助中心</source>
        <translation>အကူအညီ စင်တာ</translation>
    </message>
    <message>
        <source>用户交流</source>
        <translation>အသိုင်းအဝိုင်း</translation>
    </message>
    <message>
        <source>以太网</source>
        <translation>Ethernet</translation>
    </message>
    <message>
        <source>无线</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>有线</source>
        <translation>ကြိုး</translation>
    </message>
    <message>
        <source>等待连接</source>
        <translation>ချိတ်ဆက်မှုကို စောင့်နေသည်</translation>
    </message>
    <message>
        <source>首次投屏可能较慢，请耐心等待</source>
        <translation>ပထမဆုံး ကာစ်လုပ်ခြင်း ကြာနိုင်သည်၊ စောင့်ပါ</translation>
    </message>
    <message>
        <source>获取本地素材</source>
        <translation>စက်ထဲရှိ မီဒီယာ</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>စက်ပစ္စည်း ချိတ်ဆက်ပါ</translation>
    </message>
    <message>
        <source>安卓：打开Morvane，选择对应电脑名称进行连接</source>
        <translation>Android: Morvane ကိုဖွင့်ပြီး ဤကွန်ပျူတာ၏အမည်ကို ရွေးပါ</translation>
    </message>
    <message>
        <source>苹果：在屏幕镜像中，选择对应电脑名称进行连接</source>
        <translation>iPhone: Screen Mirroring တွင် ဤကွန်ပျူတာ၏အမည်ကို ရွေးပါ</translation>
    </message>
    <message>
        <source>确保手机和电脑在同一网络</source>
        <translation>ဖုန်းနှင့် ကွန်ပျူတာ ကွန်ရက်တစ်ခုတည်းတွင် ရှိရမည်</translation>
    </message>
    <message>
        <source>不知道怎么用？点击这里</source>
        <translation>အသုံးပြုနည်း မသိဘူးလား? ဤနေရာကို နှိပ်ပါ</translation>
    </message>
    <message>
        <source>浏览本地文件夹选择素材</source>
        <translation>မီဒီယာရွေးရန် စက်ထဲရှိ ဖိုင်တွဲများကို ရှာဖွေပါ</translation>
    </message>
    <message>
        <source>打开手机APP</source>
        <translation>ဖုန်းအက်ပ်ကို ဖွင့်ပါ</translation>
    </message>
    <message>
        <source>连接数据线</source>
        <translation>ကြိုးတပ်ပါ</translation>
    </message>
    <message>
        <source>使用手机数据线将手机连接到电脑</source>
        <translation>USB ကြိုးဖြင့် ဖုန်းကို ကွန်ပျူတာနှင့် ချိတ်ပါ</translation>
    </message>
    <message>
        <source>开始使用</source>
        <translation>စတင်ပါ</translation>
    </message>
    <message>
        <source>电脑手机连接成功后自动完成投屏</source>
        <translation>ဖုန်းချိတ်ဆက်ပြီးသည်နှင့် ကာစ်လုပ်ခြင်း အလိုအလျောက် စတင်သည်</translation>
    </message>
    <message>
        <source>请通过拔出手机数据线来关闭投屏</source>
        <translation>ကာစ်လုပ်ခြင်း ရပ်ရန် ဖုန်းကြိုးကို ဖြုတ်ပါ</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>PC：</source>
        <translation>PC:</translation>
    </message>
    <message>
        <source>IP：</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>WIFI：</source>
        <translation>Wi-Fi:</translation>
    </message>
</context>
</TS>
