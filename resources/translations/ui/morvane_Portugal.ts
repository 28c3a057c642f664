<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Sem microfone</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Todos os ficheiros devem ser verticais ou horizontais.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Não é possível eliminar um vídeo em reprodução.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Falha ao obter as informações do telemóvel:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Já existe outra transmissão em curso!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Inicie sessão para transmitir.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Já está em 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Falha ao ler as informações do vídeo. Verifique se o ficheiro está danificado!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Nenhum áudio ou vídeo detetado. Verifique se o ficheiro está danificado!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Não é um vídeo, impossível reproduzir!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Falha ao guardar o avatar.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Feche o Video Account e tente novamente. Reabra-o depois de a transmissão funcionar!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Remova iOS Screen Cast ou a câmara móvel do Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Remova iOS Screen Cast ou a câmara móvel do Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Feche o Aisi Assistant e depois ative a transmissão por cabo da Apple</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Verifique se a app móvel tem sessão iniciada e toque em "Permitir transmissão"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Inicie sessão primeiro.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Sem saída de áudio. Ligue auscultadores ou colunas</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Erro no tamanho do ecrã. Com dois monitores, defina o principal.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Falha ao iniciar. Atualize os controladores de áudio e vídeo e tente novamente.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Conflito com installer_x64.exe! Termine-o no Gestor de tarefas para voltar a transmitir</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>Conflito com usbmuxd! Ele ocupa o iPhone. Pare-o num terminal com [sudo systemctl stop usbmuxd]; a transmissão começa depois sozinha</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Este utilizador não pode usar o dispositivo USB %1 do telefone. A regra de acesso foi escrita em %2. Como administrador, guarde a regra abaixo como %3 e depois desligue e volte a ligar o telefone:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Não foi possível obter o grupo de WhatsApp, o email ou a ligação da app. Verifique a rede!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Formato de ficheiro não suportado</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Dispositivo desligado. Volte a ligá-lo e tente novamente.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Rede lenta. Verifique a ligação.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>Depuração USB ativa! Desative-a e volte a ligar o cabo</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Tempo de ligação esgotado. Tente novamente! Se repetir, reinicie o telemóvel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Fechar a janela de reprodução?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Parar a transmissão?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Sessão não iniciada</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Inicie sessão para usar todas as funções do Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Minimizar para a bandeja</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Entendi</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Câmara ligada</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Câmara desligada</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Mudar qualidade</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Leia com o telemóvel para transferir a app Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Leia o código para transferir a app</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Transferir do site</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Todos os direitos reservados</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>A minha conta</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Link de convite:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>Email:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Terminar sessão</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Copiar link</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Suporte técnico</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Leia o código para entrar no grupo de WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Suporte online</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>A nossa equipa responde às suas dúvidas em tempo real</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>Email de contacto</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Ajuda</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Dica: entre no grupo para novidades e dicas de utilização</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Inglês</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Chinês simplificado</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Chinês tradicional</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Indonésio</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Malaio</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Tailandês</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Vietnamita</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Birmanês</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Espanhol</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Português</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Árabe</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Japonês</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Turco</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Alemão</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Francês</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Coreano</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Russo</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Polaco</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Neerlandês</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>Hindi</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>Urdu</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>Bengali</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Persa</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Definições</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Repor predefinições</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Sempre visível</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Perguntar ao fechar</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Câmara virtual por omissão:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Nome da câmara:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Nome aplicado</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Ajustar volume do microfone</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Ajustar redução de ruído</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Modo direto</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Modo chamada</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Transmissão</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Resolução predefinida</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Padrão</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ultra</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Requer uma rede rápida</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Fotogramas máx.</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Resolução sem fios</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>Se a rede for fraca, use uma ligação por cabo</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Atalhos</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Lig.</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Desl.</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Este modo é só para videochamadas e chamadas de voz. O áudio pode falhar em direto! Mudar?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Este modo é só para diretos. O áudio pode falhar em videochamadas! Mudar?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Microfone</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Câmara lig./desl.</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Transmitir</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>Rodar 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 lig./desl.</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Som lig./desl.</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Silenciar microfone</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Mostrar FPS</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Atualizar microfones</translation>
    </message>
</context>
</TS>
