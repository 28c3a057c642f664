<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="zh_CN">
<context>
    <name>TeskarTextDef</name>
    <message>
        <source>No Mic</source>
        <translation>Нет микрофона</translation>
    </message>
    <message>
        <source>素材必须全为竖屏或全为横屏</source>
        <translation>Все файлы должны быть либо вертикальными, либо горизонтальными.</translation>
    </message>
    <message>
        <source>无法删除正在播放的视频</source>
        <translation>Нельзя удалить воспроизводимое видео.</translation>
    </message>
    <message>
        <source>手机设备信息获取失败:</source>
        <translation>Не удалось получить данные телефона:</translation>
    </message>
    <message>
        <source>已有其他投屏!</source>
        <translation>Уже идёт другая трансляция!</translation>
    </message>
    <message>
        <source>您还未登录，登录后才可投屏</source>
        <translation>Войдите, чтобы начать трансляцию.</translation>
    </message>
    <message>
        <source>已经是16:9尺寸</source>
        <translation>Уже в формате 16:9.</translation>
    </message>
    <message>
        <source>无法检索视频信息，请检查文件是否损坏!</source>
        <translation>Не удалось прочитать данные видео. Проверьте, не повреждён ли файл!</translation>
    </message>
    <message>
        <source>无法检测到音/视频流，请检查文件是否损坏!</source>
        <translation>Аудио- и видеопотоки не найдены. Проверьте, не повреждён ли файл!</translation>
    </message>
    <message>
        <source>非视频素材，无法播放!</source>
        <translation>Это не видео, воспроизведение невозможно!</translation>
    </message>
    <message>
        <source>无法保存头像文件</source>
        <translation>Не удалось сохранить аватар.</translation>
    </message>
    <message>
        <source>请先关闭视频号后重试,投屏成功后再打开视频号即可！</source>
        <translation>Закройте Video Account и повторите. Откройте снова после начала трансляции!</translation>
    </message>
    <message>
        <source>请在抖音直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Удалите iOS Screen Cast или камеру телефона в Douyin Live Studio</translation>
    </message>
    <message>
        <source>请在快手直播伴侣中删除IOS投屏或手机摄像头</source>
        <translation>Удалите iOS Screen Cast или камеру телефона в Kuaishou Live Studio</translation>
    </message>
    <message>
        <source>请先退出爱思助手,再开启苹果有线投屏</source>
        <translation>Сначала закройте Aisi Assistant, затем включите трансляцию Apple по кабелю</translation>
    </message>
    <message>
        <source>请先检查手机APP是否登录,若已登录请点击允许投屏</source>
        <translation>Проверьте, выполнен ли вход в приложении, и нажмите "Разрешить трансляцию"</translation>
    </message>
    <message>
        <source>您还未登录，请先登录</source>
        <translation>Сначала войдите в аккаунт.</translation>
    </message>
    <message>
        <source>无音频输出设备,请插入耳机或扬声器</source>
        <translation>Нет устройства вывода звука. Подключите наушники или колонки</translation>
    </message>
    <message>
        <source>无法获取屏幕尺寸.若为双屏,请设置主屏幕</source>
        <translation>Не удалось определить размер экрана. При двух мониторах выберите основной.</translation>
    </message>
    <message>
        <source>初始化音视频系统失败,请更新音视频驱动后再试</source>
        <translation>Ошибка запуска. Обновите аудио- и видеодрайверы и повторите.</translation>
    </message>
    <message>
        <source>installer_x64.exe冲突!在任务管理器中结束【installer_x64.exe】后即可重新投屏</source>
        <translation>Конфликт с installer_x64.exe! Завершите его в диспетчере задач и повторите трансляцию</translation>
    </message>
    <message>
        <source>usbmuxd冲突!它占用着苹果设备。在终端执行【sudo systemctl stop usbmuxd】停止它，投屏随后自动开始</source>
        <translation>Конфликт с usbmuxd! Он занимает iPhone. Остановите его в терминале командой [sudo systemctl stop usbmuxd]; трансляция начнётся сама</translation>
    </message>
    <message>
        <source>无法读写手机的USB设备%1。访问规则已写入%2。请以管理员身份将下面的规则保存为%3，然后重新插拔手机：
%4</source>
        <translation>Этот пользователь не может использовать USB-устройство телефона %1. Правило доступа записано в %2. От имени администратора сохраните правило ниже как %3, затем отключите и снова подключите телефон:
%4</translation>
    </message>
    <message>
        <source>无法获取WhatsApp群或Email或app下载链接，请检查网络!</source>
        <translation>Не удалось получить группу WhatsApp, e-mail или ссылку на приложение. Проверьте сеть!</translation>
    </message>
    <message>
        <source>不支持播放该文件</source>
        <translation>Этот формат файла не поддерживается</translation>
    </message>
    <message>
        <source>设备已断开，请插入设备重试</source>
        <translation>Устройство отключено. Подключите его и повторите.</translation>
    </message>
    <message>
        <source>网络卡顿，请检查网络</source>
        <translation>Сеть тормозит. Проверьте подключение.</translation>
    </message>
    <message>
        <source>检测到您开启了USB调试模式!请关闭USB调试后重新插拔数据线</source>
        <translation>Включена отладка по USB! Отключите её и переподключите кабель</translation>
    </message>
    <message>
        <source>连接超时，请重试!若多次出现请重启手机</source>
        <translation>Время подключения истекло. Повторите! Если повторяется, перезагрузите телефон</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Уведомление</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Подтвердить</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>确定关闭播放窗口？</source>
        <translation>Закрыть окно воспроизведения?</translation>
    </message>
    <message>
        <source>确定关闭投屏？</source>
        <translation>Остановить трансляцию?</translation>
    </message>
    <message>
        <source>您还未登录</source>
        <translation>Вы не вошли</translation>
    </message>
    <message>
        <source>登录后即可使用Morvane所有功能</source>
        <translation>Войдите, чтобы пользоваться всеми функциями Morvane.</translation>
    </message>
    <message>
        <source>最小化到系统托盘</source>
        <translation>Свернуть в трей</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Понятно</translation>
    </message>
    <message>
        <source>相机已开启</source>
        <translation>Камера включена</translation>
    </message>
    <message>
        <source>相机已关闭</source>
        <translation>Камера выключена</translation>
    </message>
    <message>
        <source>切换清晰度</source>
        <translation>Сменить качество</translation>
    </message>
    <message>
        <source>请使用手机扫码下载Morvane APP</source>
        <translation>Отсканируйте телефоном, чтобы скачать приложение Morvane</translation>
    </message>
    <message>
        <source>手机扫码下载客户端</source>
        <translation>Отсканируйте, чтобы скачать приложение</translation>
    </message>
    <message>
        <source>官网下载</source>
        <translation>Скачать с сайта</translation>
    </message>
    <message>
        <source>Copyright © Orvanta
保留所有权利</source>
        <translation>Copyright © Orvanta
Все права защищены</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>个人中心</source>
        <translation>Личный кабинет</translation>
    </message>
    <message>
        <source>邀请链接:</source>
        <translation>Ссылка-приглашение:</translation>
    </message>
    <message>
        <source>邮箱:</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Выйти из аккаунта</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Копировать ссылку</translation>
    </message>
    <message>
        <source>技术支持</source>
        <translation>Техподдержка</translation>
    </message>
    <message>
        <source>扫码加入WhatsApp群</source>
        <translation>Отсканируйте, чтобы вступить в группу WhatsApp</translation>
    </message>
    <message>
        <source>在线客服</source>
        <translation>Онлайн-поддержка</translation>
    </message>
    <message>
        <source>专业团队实时解答您的问题</source>
        <translation>Наша команда ответит на вопросы в реальном времени</translation>
    </message>
    <message>
        <source>联系邮箱</source>
        <translation>E-mail для связи</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>提示:加入交流群可获取最新版本信息和使用技巧</source>
        <translation>Совет: в группе — новости версий и советы по работе</translation>
    </message>
    <message>
        <source>英语</source>
        <translation>Английский</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>Упрощённый китайский</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Традиционный китайский</translation>
    </message>
    <message>
        <source>印尼语</source>
        <translation>Индонезийский</translation>
    </message>
    <message>
        <source>马来语</source>
        <translation>Малайский</translation>
    </message>
    <message>
        <source>泰语</source>
        <translation>Тайский</translation>
    </message>
    <message>
        <source>越南语</source>
        <translation>Вьетнамский</translation>
    </message>
    <message>
        <source>菲律宾语</source>
        <translation>Филиппинский</translation>
    </message>
    <message>
        <source>缅甸语</source>
        <translation>Бирманский</translation>
    </message>
    <message>
        <source>西班牙语</source>
        <translation>Испанский</translation>
    </message>
    <message>
        <source>葡萄牙语</source>
        <translation>Португальский</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Арабский</translation>
    </message>
    <message>
        <source>日语</source>
        <translation>Японский</translation>
    </message>
    <message>
        <source>土耳其语</source>
        <translation>Турецкий</translation>
    </message>
    <message>
        <source>意大利语</source>
        <translation>Итальянский</translation>
    </message>
    <message>
        <source>德语</source>
        <translation>Немецкий</translation>
    </message>
    <message>
        <source>法语</source>
        <translation>Французский</translation>
    </message>
    <message>
        <source>韩语</source>
        <translation>Корейский</translation>
    </message>
    <message>
        <source>俄语</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>波兰语</source>
        <translation>Польский</translation>
    </message>
    <message>
        <source>荷兰语</source>
        <translation>Нидерландский</translation>
    </message>
    <message>
        <source>印地语</source>
        <translation>Хинди</translation>
    </message>
    <message>
        <source>乌尔都语</source>
        <translation>Урду</translation>
    </message>
    <message>
        <source>孟加拉语</source>
        <translation>Бенгальский</translation>
    </message>
    <message>
        <source>波斯语</source>
        <translation>Персидский</translation>
    </message>
    <message>
        <source>设置中心</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>Сбросить настройки</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Поверх всех окон</translation>
    </message>
    <message>
        <source>关闭时提示</source>
        <translation>Спрашивать при закрытии</translation>
    </message>
    <message>
        <source>虚拟相机默认状态:</source>
        <translation>Виртуальная камера по умолчанию:</translation>
    </message>
    <message>
        <source>相机名称:</source>
        <translation>Имя камеры:</translation>
    </message>
    <message>
        <source>相机名称已生效</source>
        <translation>Имя камеры применено</translation>
    </message>
    <message>
        <source>调节麦克风音量</source>
        <translation>Громкость микрофона</translation>
    </message>
    <message>
        <source>调节麦克风降噪</source>
        <translation>Шумоподавление</translation>
    </message>
    <message>
        <source>直播模式</source>
        <translation>Режим эфира</translation>
    </message>
    <message>
        <source>通话模式</source>
        <translation>Режим звонка</translation>
    </message>
    <message>
        <source>投屏设置</source>
        <translation>Трансляция</translation>
    </message>
    <message>
        <source>默认分辨率</source>
        <translation>Разрешение по умолчанию</translation>
    </message>
    <message>
        <source>标清</source>
        <translation>Обычное</translation>
    </message>
    <message>
        <source>高清</source>
        <translation>Высокое</translation>
    </message>
    <message>
        <source>超清</source>
        <translation>Ультра</translation>
    </message>
    <message>
        <source>对网速要求较高</source>
        <translation>Нужна быстрая сеть</translation>
    </message>
    <message>
        <source>最大帧率</source>
        <translation>Макс. частота кадров</translation>
    </message>
    <message>
        <source>无线投屏手机分辨率</source>
        <translation>Разрешение по Wi-Fi</translation>
    </message>
    <message>
        <source>如您的网络不好，请选择有线连接</source>
        <translation>При плохой сети используйте кабель</translation>
    </message>
    <message>
        <source>快捷方式</source>
        <translation>Горячие клавиши</translation>
    </message>
    <message>
        <source>开</source>
        <translation>Вкл</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Выкл</translation>
    </message>
    <message>
        <source>该模式只能用于视频聊天和语音聊天，用于直播声音会异常！是否确认切换</source>
        <translation>Этот режим только для видео- и голосовых звонков. В прямом эфире звук может пропадать! Переключить?</translation>
    </message>
    <message>
        <source>该模式只能用于直播，用于视频聊天和语音聊天声音会异常！是否确认切换</source>
        <translation>Этот режим только для прямых эфиров. В звонках звук может пропадать! Переключить?</translation>
    </message>
    <message>
        <source>系统设置</source>
        <translation>Система</translation>
    </message>
    <message>
        <source>麦克风设置</source>
        <translation>Микрофон</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>相机开关</source>
        <translation>Камера вкл/выкл</translation>
    </message>
    <message>
        <source>推流</source>
        <translation>Стрим</translation>
    </message>
    <message>
        <source>旋转90度</source>
        <translation>Повернуть на 90°</translation>
    </message>
    <message>
        <source>16:9开关</source>
        <translation>16:9 вкл/выкл</translation>
    </message>
    <message>
        <source>声音开关</source>
        <translation>Звук вкл/выкл</translation>
    </message>
    <message>
        <source>静音麦克风</source>
        <translation>Выключить микрофон</translation>
    </message>
    <message>
        <source>显示帧率</source>
        <translation>Показать FPS</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>Refresh microphones</source>
        <translation>Обновить микрофоны</translation>
    </message>
</context>
</TS>
