<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms_MY" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Parameter output tetapan siaran tidak sah.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>Tetapan siaran belum dimulakan.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>Praset siaran yang disimpan tidak sah.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Had praset telah dicapai. Padam dahulu praset yang tidak digunakan.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>Kunci strim terlalu panjang untuk disimpan.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Kunci strim tidak dapat disulitkan; tetapan tidak disimpan.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>Kunci strim yang disimpan tidak sah.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>Pengguna semasa tidak dapat menyahsulit kunci strim yang disimpan.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Gagal menyimpan tetapan siaran.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Praset lalai</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Tetapan siaran</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Praset tersuai</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Nama platform</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Pelayan</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Kunci strim</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Tunjukkan kunci strim</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Sembunyikan kunci strim</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Praset disimpan pada komputer ini dan boleh dikemas kini atau dipadam bila-bila masa</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Masukkan nama yang mudah dikenali</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Contoh: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> atau </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Diberikan oleh platform siaran; boleh dibiarkan kosong jika alamat pelayan sudah mengandungi laluan penuh.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Simpan praset</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Kemas kini praset</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Padam praset</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Baharu</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Masukkan nama platform.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>Nama platform tidak boleh melebihi 80 aksara.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Masukkan alamat pelayan siaran.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>Alamat pelayan terlalu panjang.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>Alamat pelayan tidak boleh mengandungi ruang kosong.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Masukkan alamat rtmp:// atau rtmps:// yang sah.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Praset dengan nama ini sudah wujud. Gunakan nama lain.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Praset disimpan.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Praset dikemas kini.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Praset dipadam.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>Tetapan semasa masih boleh digunakan tetapi tidak dapat disimpan.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Padam praset "%1"?</translation>
    </message>
</context>
</TS>
