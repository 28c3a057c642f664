<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Yayın ayarlarının çıkış parametreleri geçersiz.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>Yayın ayarları henüz hazırlanmadı.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>Kayıtlı yayın ön ayarları geçersiz.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Ön ayar sınırına ulaşıldı. Önce kullanmadıklarınızı silin.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>Yayın anahtarı kaydedilemeyecek kadar uzun.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Yayın anahtarı şifrelenemedi; ayarlar kaydedilmedi.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>Kayıtlı yayın anahtarı geçersiz.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>Geçerli kullanıcı kayıtlı yayın anahtarını çözemiyor.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Yayın ayarları kaydedilemedi.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Varsayılan ön ayar</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Yayın ayarları</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Özel ön ayarlar</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Platform adı</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Sunucu</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Yayın anahtarı</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Yayın anahtarını göster</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Yayın anahtarını gizle</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Ön ayarlar bu bilgisayarda saklanır ve istediğiniz zaman güncellenip silinebilir</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Kolay tanınacak bir ad girin</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Örneğin: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> veya </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Yayın platformunuz verir; sunucu adresi tam yolu içeriyorsa boş bırakılabilir.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Ön ayarı kaydet</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Ön ayarı güncelle</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Ön ayarı sil</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Yeni</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Platform adını girin.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>Platform adı 80 karakteri geçemez.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Yayın sunucusunun adresini girin.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>Sunucu adresi çok uzun.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>Sunucu adresi boşluk içeremez.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Geçerli bir rtmp:// veya rtmps:// adresi girin.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Bu adda bir ön ayar zaten var. Başka bir ad kullanın.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Ön ayar kaydedildi.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Ön ayar güncellendi.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Ön ayar silindi.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>Geçerli ayarlar kullanılabilir ancak kaydedilemez.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>"%1" ön ayarı silinsin mi?</translation>
    </message>
</context>
</TS>
