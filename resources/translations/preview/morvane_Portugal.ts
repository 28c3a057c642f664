<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>正在推流...</source>
        <translation>Transmitindo...</translation>
    </message>
    <message>
        <source>正在推流，点击可停止</source>
        <translation>Transmitindo, clique para parar</translation>
    </message>
    <message>
        <source>扬声器已静音</source>
        <translation>Alto-falante silenciado</translation>
    </message>
    <message>
        <source>静音扬声器</source>
        <translation>Silenciar alto-falante</translation>
    </message>
    <message>
        <source>麦克风已静音</source>
        <translation>Microfone silenciado</translation>
    </message>
    <message>
        <source>未置顶</source>
        <translation>Não fixado no topo</translation>
    </message>
    <message>
        <source>已置顶</source>
        <translation>Fixado no topo</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Próximo</translation>
    </message>
    <message>
        <source>裁剪为16:9</source>
        <translation>Recortar para 16:9</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Redefinir</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>扬声器设置</source>
        <translation>Configurações do alto-falante</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximizar</translation>
    </message>
    <message>
        <source>推流中，无法执行此操作。</source>
        <translation>Não é possível durante a transmissão.</translation>
    </message>
    <message>
        <source>竖屏16:9</source>
        <translation>Retrato 16:9</translation>
    </message>
    <message>
        <source>横屏16:9</source>
        <translation>Paisagem 16:9</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Sair da tela cheia</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Tela cheia</translation>
    </message>
    <message>
        <source>关闭投屏</source>
        <translation>Encerrar transmissão</translation>
    </message>
    <message>
        <source>停止推流</source>
        <translation>Parar transmissão</translation>
    </message>
    <message>
        <source>确定停止当前推流？</source>
        <translation>Parar a transmissão atual?</translation>
    </message>
    <message>
        <source>素材画面未就绪，请稍后重试。</source>
        <translation>A imagem da mídia ainda não está pronta; tente novamente em instantes.</translation>
    </message>
    <message>
        <source>素材视频源启动失败，请确认素材正在播放。</source>
        <translation>O vídeo da mídia não pôde iniciar; verifique se o arquivo está tocando.</translation>
    </message>
    <message>
        <source>H.264 编码器启动失败。</source>
        <translation>O codificador H.264 não pôde iniciar.</translation>
    </message>
    <message>
        <source>AAC 编码器启动失败。</source>
        <translation>O codificador AAC não pôde iniciar.</translation>
    </message>
    <message>
        <source>推流音频启动失败。</source>
        <translation>O áudio da transmissão não pôde iniciar.</translation>
    </message>
    <message>
        <source>麦克风无法打开，推流只包含投屏的声音。</source>
        <translation>Não foi possível abrir o microfone; a transmissão contém apenas o som do espelhamento.</translation>
    </message>
    <message>
        <source>推流启动失败。</source>
        <translation>A transmissão não pôde iniciar.</translation>
    </message>
    <message>
        <source>推流视频源启动失败。</source>
        <translation>O vídeo da transmissão não pôde iniciar.</translation>
    </message>
    <message>
        <source>AAC 编码器正被其他推流使用，请先停止当前推流。</source>
        <translation>Outra transmissão usa o codificador AAC; pare-a primeiro.</translation>
    </message>
    <message>
        <source>手机音频未就绪，请检查连接后重试。</source>
        <translation>O áudio do telefone não está pronto; verifique a conexão e tente de novo.</translation>
    </message>
    <message>
        <source>音频采集正被其他推流使用，请先停止当前推流。</source>
        <translation>Outra transmissão usa a captura de áudio; pare-a primeiro.</translation>
    </message>
    <message>
        <source>推流已停止</source>
        <translation>Transmissão parada</translation>
    </message>
    <message>
        <source>网络不稳定，重连失败。请恢复网络后重试。</source>
        <translation>Rede instável, a reconexão falhou. Tente de novo quando a rede voltar.</translation>
    </message>
    <message>
        <source>连接超时，请检查网络和推流地址。</source>
        <translation>Tempo de conexão esgotado; verifique a rede e o endereço.</translation>
    </message>
    <message>
        <source>服务器拒绝连接，请检查地址、密钥和开播状态。</source>
        <translation>O servidor recusou a conexão; verifique endereço, chave e status da live.</translation>
    </message>
    <message>
        <source>无法访问推流服务器，请检查网络或防火墙。</source>
        <translation>Servidor inacessível; verifique a rede ou o firewall.</translation>
    </message>
    <message>
        <source>安全连接失败，请检查系统时间和网络。</source>
        <translation>A conexão segura falhou; verifique o horário do sistema e a rede.</translation>
    </message>
    <message>
        <source>视频处理已停止，请确认画面正常后重试。</source>
        <translation>O processamento de vídeo parou; verifique a imagem e tente de novo.</translation>
    </message>
    <message>
        <source>音频处理已停止，请检查音频设备后重试。</source>
        <translation>O processamento de áudio parou; verifique os dispositivos e tente de novo.</translation>
    </message>
    <message>
        <source>服务器未接受推流，请检查密钥和开播状态。</source>
        <translation>O servidor não aceitou a transmissão; verifique a chave e o status da live.</translation>
    </message>
    <message>
        <source>推流连接中断，请恢复网络后重试。</source>
        <translation>A conexão caiu; tente de novo quando a rede voltar.</translation>
    </message>
    <message>
        <source>请检查网络、推流地址和密钥后重试。</source>
        <translation>Verifique a rede, o endereço e a chave e tente de novo.</translation>
    </message>
    <message>
        <source>停止推流（连接中）</source>
        <translation>Parar transmissão (conectando)</translation>
    </message>
    <message>
        <source>停止推流（推流中）</source>
        <translation>Parar transmissão (ao vivo)</translation>
    </message>
    <message>
        <source>停止推流（重连中）</source>
        <translation>Parar transmissão (reconectando)</translation>
    </message>
    <message>
        <source>推流停止中</source>
        <translation>Parando transmissão</translation>
    </message>
    <message>
        <source>重新推流</source>
        <translation>Transmitir novamente</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>正在连接推流服务器...</source>
        <translation>Conectando ao servidor...</translation>
    </message>
    <message>
        <source>推流已开始</source>
        <translation>Transmissão iniciada</translation>
    </message>
    <message>
        <source>网络中断，正在重新连接...</source>
        <translation>Rede perdida, reconectando...</translation>
    </message>
    <message>
        <source>正在停止推流...</source>
        <translation>Parando a transmissão...</translation>
    </message>
</context>
<context>
    <name>cameraWidget</name>
    <message>
        <source>扬声器设置</source>
        <translation>Configurações do alto-falante</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Configurações do microfone</translation>
    </message>
    <message>
        <source>Refresh microphones</source>
        <translation>Atualizar microfones</translation>
    </message>
</context>
</TS>
