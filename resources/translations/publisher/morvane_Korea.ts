<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流配置输出参数无效。</source>
        <translation>방송 설정의 출력 매개변수가 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>推流配置尚未初始化。</source>
        <translation>방송 설정이 아직 초기화되지 않았습니다.</translation>
    </message>
    <message>
        <source>已保存的推流预设数据无效。</source>
        <translation>저장된 방송 프리셋이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>预设数量已达上限，请先删除不再使用的预设。</source>
        <translation>프리셋 개수가 한도에 도달했습니다. 사용하지 않는 프리셋을 먼저 삭제하세요.</translation>
    </message>
    <message>
        <source>推流密钥过长，无法保存。</source>
        <translation>스트림 키가 너무 길어 저장할 수 없습니다.</translation>
    </message>
    <message>
        <source>无法加密推流密钥，配置未保存。</source>
        <translation>스트림 키를 암호화할 수 없어 설정을 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>已保存的推流密钥无效。</source>
        <translation>저장된 스트림 키가 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>当前 Windows 用户无法解密已保存的推流密钥。</source>
        <translation>현재 사용자는 저장된 스트림 키를 복호화할 수 없습니다.</translation>
    </message>
    <message>
        <source>推流配置保存失败。</source>
        <translation>방송 설정을 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>默认预设</source>
        <translation>기본 프리셋</translation>
    </message>
    <message>
        <source>推流设置</source>
        <translation>방송 설정</translation>
    </message>
    <message>
        <source>自定义预设</source>
        <translation>사용자 프리셋</translation>
    </message>
    <message>
        <source>平台名称</source>
        <translation>플랫폼 이름</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>서버</translation>
    </message>
    <message>
        <source>推流码</source>
        <translation>스트림 키</translation>
    </message>
    <message>
        <source>显示推流密钥</source>
        <translation>스트림 키 표시</translation>
    </message>
    <message>
        <source>隐藏推流密钥</source>
        <translation>스트림 키 숨기기</translation>
    </message>
    <message>
        <source>预设保存在本机，可随时更新或删除</source>
        <translation>프리셋은 이 컴퓨터에 저장되며 언제든지 수정하거나 삭제할 수 있습니다</translation>
    </message>
    <message>
        <source>输入便于识别的预设名称</source>
        <translation>알아보기 쉬운 프리셋 이름 입력</translation>
    </message>
    <message>
        <source>例如：</source>
        <translation>예: </translation>
    </message>
    <message>
        <source> 或 </source>
        <translation> 또는 </translation>
    </message>
    <message>
        <source>由直播平台提供；若服务器地址已包含完整发布路径，可留空。</source>
        <translation>방송 플랫폼에서 제공합니다. 서버 주소에 전체 경로가 있으면 비워 두어도 됩니다.</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>프리셋 저장</translation>
    </message>
    <message>
        <source>更新预设</source>
        <translation>프리셋 업데이트</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>프리셋 삭제</translation>
    </message>
    <message>
        <source>+ 新建</source>
        <translation>+ 새로 만들기</translation>
    </message>
    <message>
        <source>%1 个</source>
        <translation>%1개</translation>
    </message>
    <message>
        <source>请输入平台名称。</source>
        <translation>플랫폼 이름을 입력하세요.</translation>
    </message>
    <message>
        <source>平台名称不能超过 80 个字符。</source>
        <translation>플랫폼 이름은 80자를 넘을 수 없습니다.</translation>
    </message>
    <message>
        <source>请输入推流服务器地址。</source>
        <translation>방송 서버 주소를 입력하세요.</translation>
    </message>
    <message>
        <source>服务器地址过长。</source>
        <translation>서버 주소가 너무 깁니다.</translation>
    </message>
    <message>
        <source>服务器地址不能包含空白字符。</source>
        <translation>서버 주소에 공백을 넣을 수 없습니다.</translation>
    </message>
    <message>
        <source>请输入有效的 rtmp:// 或 rtmps:// 地址。</source>
        <translation>올바른 rtmp:// 또는 rtmps:// 주소를 입력하세요.</translation>
    </message>
    <message>
        <source>已存在同名预设，请使用其他名称。</source>
        <translation>같은 이름의 프리셋이 있습니다. 다른 이름을 사용하세요.</translation>
    </message>
    <message>
        <source>预设已保存。</source>
        <translation>프리셋을 저장했습니다.</translation>
    </message>
    <message>
        <source>预设已更新。</source>
        <translation>프리셋을 업데이트했습니다.</translation>
    </message>
    <message>
        <source>预设已删除。</source>
        <translation>프리셋을 삭제했습니다.</translation>
    </message>
    <message>
        <source>当前配置可继续使用，但无法保存。</source>
        <translation>현재 설정은 사용할 수 있지만 저장할 수 없습니다.</translation>
    </message>
    <message>
        <source>确定删除预设“%1”吗？</source>
        <translation>프리셋 "%1"을(를) 삭제할까요?</translation>
    </message>
</context>
</TS>
