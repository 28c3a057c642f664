<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>推流画布宽高必须是 4096 以内的正偶数。</source>
        <translation>A largura e a altura da tela de transmissão devem ser números pares positivos até 4096.</translation>
    </message>
    <message>
        <source>安卓无线视频源参数无效。</source>
        <translation>As definições da fonte de vídeo Android Wi-Fi são inválidas.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未停止。</source>
        <translation>A fonte de vídeo da transmissão Android Wi-Fi ainda não parou.</translation>
    </message>
    <message>
        <source>无法创建安卓无线推流视频线程。</source>
        <translation>Não é possível criar o thread de vídeo da transmissão Android Wi-Fi.</translation>
    </message>
    <message>
        <source>安卓无线推流编码参数无效。</source>
        <translation>As definições de codificação da transmissão Android Wi-Fi são inválidas.</translation>
    </message>
    <message>
        <source>安卓无线推流请求无效。</source>
        <translation>O pedido de transmissão Android Wi-Fi é inválido.</translation>
    </message>
    <message>
        <source>安卓无线 H.264 编码器尚未停止。</source>
        <translation>O codificador H.264 Android Wi-Fi ainda não parou.</translation>
    </message>
    <message>
        <source>安卓无线推流视频源尚未启动。</source>
        <translation>A fonte de vídeo da transmissão Android Wi-Fi ainda não foi iniciada.</translation>
    </message>
    <message>
        <source>安卓有线视频源参数无效。</source>
        <translation>As definições da fonte de vídeo Android por cabo são inválidas.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未停止。</source>
        <translation>A fonte de vídeo da transmissão Android por cabo ainda não parou.</translation>
    </message>
    <message>
        <source>无法创建安卓有线推流视频线程。</source>
        <translation>Não é possível criar o thread de vídeo da transmissão Android por cabo.</translation>
    </message>
    <message>
        <source>安卓有线推流编码参数无效。</source>
        <translation>As definições de codificação da transmissão Android por cabo são inválidas.</translation>
    </message>
    <message>
        <source>安卓有线推流请求无效。</source>
        <translation>O pedido de transmissão Android por cabo é inválido.</translation>
    </message>
    <message>
        <source>安卓有线 H.264 编码器尚未停止。</source>
        <translation>O codificador H.264 Android por cabo ainda não parou.</translation>
    </message>
    <message>
        <source>安卓有线推流视频源尚未启动。</source>
        <translation>A fonte de vídeo da transmissão Android por cabo ainda não foi iniciada.</translation>
    </message>
    <message>
        <source>苹果无线视频源参数无效。</source>
        <translation>As definições da fonte de vídeo Apple Wi-Fi são inválidas.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未停止。</source>
        <translation>A fonte de vídeo da transmissão Apple Wi-Fi ainda não parou.</translation>
    </message>
    <message>
        <source>无法创建苹果无线推流视频线程。</source>
        <translation>Não é possível criar o thread de vídeo da transmissão Apple Wi-Fi.</translation>
    </message>
    <message>
        <source>苹果无线推流编码参数无效。</source>
        <translation>As definições de codificação da transmissão Apple Wi-Fi são inválidas.</translation>
    </message>
    <message>
        <source>苹果无线推流请求无效。</source>
        <translation>O pedido de transmissão Apple Wi-Fi é inválido.</translation>
    </message>
    <message>
        <source>苹果无线 H.264 编码器尚未停止。</source>
        <translation>O codificador H.264 Apple Wi-Fi ainda não parou.</translation>
    </message>
    <message>
        <source>苹果无线推流视频源尚未启动。</source>
        <translation>A fonte de vídeo da transmissão Apple Wi-Fi ainda não foi iniciada.</translation>
    </message>
    <message>
        <source>苹果有线视频源参数无效。</source>
        <translation>As definições da fonte de vídeo Apple por cabo são inválidas.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未停止。</source>
        <translation>A fonte de vídeo da transmissão Apple por cabo ainda não parou.</translation>
    </message>
    <message>
        <source>无法创建苹果有线推流视频线程。</source>
        <translation>Não é possível criar o thread de vídeo da transmissão Apple por cabo.</translation>
    </message>
    <message>
        <source>苹果有线推流编码参数无效。</source>
        <translation>As definições de codificação da transmissão Apple por cabo são inválidas.</translation>
    </message>
    <message>
        <source>苹果有线推流请求无效。</source>
        <translation>O pedido de transmissão Apple por cabo é inválido.</translation>
    </message>
    <message>
        <source>苹果有线 H.264 编码器尚未停止。</source>
        <translation>O codificador H.264 Apple por cabo ainda não parou.</translation>
    </message>
    <message>
        <source>苹果有线推流视频源尚未启动。</source>
        <translation>A fonte de vídeo da transmissão Apple por cabo ainda não foi iniciada.</translation>
    </message>
</context>
</TS>
