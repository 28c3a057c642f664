<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>Parametry wyjściowe ustawień transmisji są nieprawidłowe.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>Ustawienia transmisji nie zostały jeszcze zainicjowane.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>Zapisane ustawienia wstępne transmisji są nieprawidłowe.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>Osiągnięto limit ustawień wstępnych. Najpierw usuń nieużywane.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>Klucz transmisji jest za długi, aby go zapisać.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>Nie można zaszyfrować klucza transmisji; ustawienia nie zostały zapisane.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>Zapisany klucz transmisji jest nieprawidłowy.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>Bieżący użytkownik nie może odszyfrować zapisanego klucza transmisji.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>Nie udało się zapisać ustawień transmisji.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>Domyślne ustawienie</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>Ustawienia transmisji</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>Własne ustawienia wstępne</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>Nazwa platformy</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Serwer</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>Klucz transmisji</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>Pokaż klucz transmisji</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>Ukryj klucz transmisji</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>Ustawienia wstępne są zapisane na tym komputerze i można je w każdej chwili zmienić lub usunąć</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>Wpisz łatwą do rozpoznania nazwę</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>Na przykład: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> lub </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>Podaje go platforma; może zostać pusty, jeśli adres serwera zawiera już pełną ścieżkę.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Zapisz ustawienie</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>Zaktualizuj ustawienie</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Usuń ustawienie</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ Nowe</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>Wpisz nazwę platformy.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>Nazwa platformy nie może przekraczać 80 znaków.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>Wpisz adres serwera transmisji.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>Adres serwera jest za długi.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>Adres serwera nie może zawierać spacji.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>Wpisz prawidłowy adres rtmp:// lub rtmps://.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>Ustawienie o tej nazwie już istnieje. Użyj innej nazwy.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>Ustawienie zapisane.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>Ustawienie zaktualizowane.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>Ustawienie usunięte.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>Bieżących ustawień można używać, ale nie można ich zapisać.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>Usunąć ustawienie „%1”?</translation>
    </message>
</context>
</TS>
