/*
 * Shows the update window, downloads the installer on a worker thread and, when that is done,
 * hands over to the launcher and asks the main window to close through the hub.
 * startUpdateWorker() creates a thread and worker pair whose signals drive the progress display,
 * the failure notice and onDownloadFinished(). handedOver_ and handOverRunning_ order the last
 * stage: a second finished signal is ignored, and a confirmed hand-over can no longer be
 * cancelled. Labels and buttons get their texts in applyTexts(), which ends in fitToTexts() so
 * that the fixed window size follows the language.
 */
#include "ui/account/AutoUpdateWidget.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include "account/LauncherHandOver.h"
#include "account/UpdateWorker.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/CustomProgressBar.h"
#include "ui/kit/DropShadow.h"
#include "ui/kit/TeskarText.h"

namespace {

// These widths are for the card alone; the window adds kFrameWidth, so the smallest window is 392
// + 28 = 420, the minimum set in the constructor.
constexpr int kMinimumContentWidth = 392;
constexpr int kMaximumContentWidth = 592;
constexpr int kFrameWidth = 28;  // the outer layout's margins

// The layout that receives the spacer through addItem() takes ownership of it.
QSpacerItem* gap(int height) {
    return new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Preferred);
}

// The name ties the label to its rule in the style sheet, such as QLabel#titleLabel; renaming one
// without the other loses the styling.
QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Width of the text on a single line, without wrapping or padding.
int textWidth(const QWidget* widget, const QString& text) {
    return QFontMetrics(widget->font()).horizontalAdvance(text);
}

}  // namespace

// card_ is the parent of the widgets initialised after it. Members are initialised in the order of
// their declaration, so card_ has to stay declared before them.
AutoUpdateWidget::AutoUpdateWidget(QWidget* parent)
    : OzraBorderWidget(parent),
      stallTimeoutMs_(UpdateWorker::kDefaultStallTimeoutMs),
      readyWaitMs_(account::LauncherHandOver::kReadyWaitMs),
      card_(new QWidget(this)),
      titleLabel_(makeLabel(card_, "titleLabel")),
      versionLabel_(makeLabel(card_, "versionLabel")),
      changeLogText_(new QTextEdit(card_)),
      progressBar_(new CustomProgressBar(card_)),
      percentLabel_(makeLabel(card_, "percentLabel")),
      hintLabel_(makeLabel(card_, "hintLabel")),
      cancelBtn_(new QPushButton(card_)),
      officialBtn_(new QPushButton(card_)) {
    setObjectName(QStringLiteral("AutoUpdateWidget"));
    resize(468, 322);
    setMinimumWidth(420);
    card_->setObjectName(QStringLiteral("widget"));
    card_->setAttribute(Qt::WA_StyledBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("outerLayout"));
    // The left and right margins add up to kFrameWidth, 14 + 14 = 28, and must change together
    // with it.
    outer->setContentsMargins(14, 14, 14, 14);
    outer->setSpacing(0);
    outer->addWidget(card_);

    auto* content = new QVBoxLayout(card_);
    content->setObjectName(QStringLiteral("contentLayout"));
    content->setContentsMargins(24, 20, 24, 20);
    content->setSpacing(0);
    titleLabel_->setMinimumHeight(26);
    titleLabel_->setAlignment(Qt::AlignCenter);
    versionLabel_->setMinimumHeight(18);
    versionLabel_->setAlignment(Qt::AlignCenter);
    changeLogText_->setObjectName(QStringLiteral("changeLogText"));
    changeLogText_->setFixedHeight(100);
    changeLogText_->setReadOnly(true);
    changeLogText_->document()->setDocumentMargin(0);
    changeLogText_->setLineWrapMode(QTextEdit::WidgetWidth);
    changeLogText_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    changeLogText_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    changeLogText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    // The corner radii in the style sheet are half of the heights set here: 5 for the 10-pixel bar
    // and 17 for the 34-pixel buttons.
    progressBar_->setFixedHeight(10);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    // A fixed width keeps the bar from changing length as the text grows from "0%" to "100%".
    percentLabel_->setFixedSize(38, 18);
    percentLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hintLabel_->setMinimumHeight(18);
    hintLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hintLabel_->setWordWrap(true);
    cancelBtn_->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn_->setMinimumSize(104, 34);
    cancelBtn_->setCursor(Qt::PointingHandCursor);
    officialBtn_->setObjectName(QStringLiteral("officialBtn"));
    officialBtn_->setMinimumSize(150, 34);
    officialBtn_->setCursor(Qt::PointingHandCursor);

    auto* progress = new QHBoxLayout;
    progress->setObjectName(QStringLiteral("progressLayout"));
    progress->setSpacing(10);
    progress->addWidget(progressBar_);
    progress->addWidget(percentLabel_);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("buttonLayout"));
    buttons->setSpacing(10);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(cancelBtn_);
    buttons->addWidget(officialBtn_);

    content->addWidget(titleLabel_);
    content->addItem(gap(2));
    content->addWidget(versionLabel_);
    content->addItem(gap(14));
    content->addWidget(changeLogText_);
    content->addItem(gap(14));
    content->addLayout(progress);
    content->addItem(gap(10));
    content->addWidget(hintLabel_);
    content->addItem(gap(14));
    content->addLayout(buttons);

    setStyleSheet(QStringLiteral(
        "QWidget#widget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F0F2FF, "
        "stop:0.32 #FFFFFF, stop:1 #FFFFFF); border: 1px solid #E4E7F0; border-radius: 10px; }"
        "QLabel#titleLabel { color: #242634; font-size: 18px; font-weight: 600; "
        "background: transparent; }"
        "QLabel#versionLabel { color: #777B8E; font-size: 12px; background: transparent; }"
        "QTextEdit#changeLogText { background: rgba(255, 255, 255, 235); color: #3F4252; "
        "font-size: 12px; border: 1px solid #DEE2EC; border-radius: 7px; padding: 8px 10px; }"
        "QTextEdit#changeLogText QScrollBar:vertical { width: 8px; background: transparent; }"
        "QTextEdit#changeLogText QScrollBar::handle:vertical { background: #C9CDDA; "
        "border-radius: 4px; min-height: 20px; }"
        "QTextEdit#changeLogText QScrollBar::add-line:vertical, QTextEdit#changeLogText "
        "QScrollBar::sub-line:vertical { height: 0px; }"
        "QProgressBar#progressBar { background: #ECEEF4; border: none; border-radius: 5px; }"
        "QProgressBar#progressBar::chunk { border-radius: 5px; background: "
        "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6678FF, stop:1 #A185FF); }"
        "QLabel#percentLabel { color: #696D7E; font-size: 11px; background: transparent; }"
        "QLabel#hintLabel { color: #686C7C; font-size: 11px; background: transparent; }"
        "QPushButton#cancelBtn { color: #555A6D; background: #F1F2F6; border: none; "
        "border-radius: 17px; padding: 0 16px; }"
        "QPushButton#cancelBtn:hover { background: #E6E8EF; }"
        "QPushButton#officialBtn { color: #FFFFFF; border: none; border-radius: 17px; "
        "padding: 0 16px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6678FF, "
        "stop:1 #9B82FF); }"));

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Leaves the margin around the card clear, so that the rounded corners and the drop shadow
    // show against whatever is behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
    applyDropShadow(card_, 24, QPoint(0, 4), QColor(55, 60, 90, 58));

    connect(cancelBtn_, &QPushButton::clicked, this, &AutoUpdateWidget::onCancelDownload);
    connect(officialBtn_, &QPushButton::clicked, this, &AutoUpdateWidget::openOfficialDownloadPage);
    // The link is made only here, so a window built before the hub is set does not follow later
    // language changes.
    if (OzraIntermidate* hub = ozraHub()) {
        connect(hub, &OzraIntermidate::signalLanguageChanged, this,
                &AutoUpdateWidget::refreshLanguage);
    }
    percentLabel_->setText(QStringLiteral("0%"));
    applyTexts();
}

AutoUpdateWidget::~AutoUpdateWidget() = default;

void AutoUpdateWidget::applyTexts() {
    titleLabel_->setText(teskarText("版本更新"));
    versionLabel_->setText(teskarText("新版本更新内容"));
    hintLabel_->setText(teskarText("若长时间卡住，请前往官网下载"));
    cancelBtn_->setText(teskarText("取消更新"));
    officialBtn_->setText(teskarText("官网下载"));
    setWindowTitle(titleLabel_->text());
    fitToTexts();
}

void AutoUpdateWidget::refreshLanguage() {
    percentLabel_->setText(QStringLiteral("0%"));
    applyTexts();
}

// Works from the inside out: button minimums first, then the width all texts ask for, limited by
// the screen, then the height of the wrapped hint at that width, and last the window height from
// the layout. The order matters, since each step uses the result of the one before.
void AutoUpdateWidget::fitToTexts() {
    // The 40 covers the 16 pixels of padding on both sides and leaves 8 to spare. A text 80 wide
    // gives 120, while a short one stays at 104.
    const int cancelMinimum = std::max(104, textWidth(cancelBtn_, cancelBtn_->text()) + 40);
    const int officialMinimum = std::max(150, textWidth(officialBtn_, officialBtn_->text()) + 40);
    cancelBtn_->setMinimumWidth(cancelMinimum);
    officialBtn_->setMinimumWidth(officialMinimum);

    // The 48 is the card's left and right margin of 24 each. Capping the text at 544 means that a
    // long hint asks for at most 592, the maximum content width, and wraps beyond that.
    const int hint = std::min(textWidth(hintLabel_, hintLabel_->text()), 544) + 48;
    // The 58 is the 48 of margins plus the 10 between the buttons. At their smallest the buttons
    // ask for 104 + 150 + 58 = 312, below the 392 minimum.
    const int buttons = cancelMinimum + officialMinimum + 58;
    const int titles = std::max(textWidth(titleLabel_, titleLabel_->text()),
                                textWidth(versionLabel_, versionLabel_->text())) +
                       48;
    const int content = std::max({kMinimumContentWidth, titles, hint, buttons});

    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    int available = screen != nullptr ? screen->availableGeometry().width() : 1920;
    // A 1920-pixel screen leaves 1860, which is cut to 592; a 500-pixel one leaves 440. The lower
    // limit of 392 holds even on narrower screens.
    available = std::clamp(available - 60, kMinimumContentWidth, kMaximumContentWidth);
    const int width = std::max(kMinimumContentWidth, std::min(available, content));
    // Equal minimum and maximum fix the width, so the user cannot resize the window sideways.
    setMinimumWidth(width + kFrameWidth);
    setMaximumWidth(width + kFrameWidth);

    // Measures the hint wrapped at the width it will really have, inside the card's margins; the
    // height of 10000 only serves as room enough not to limit the result.
    const QRect wrapped =
        QFontMetrics(hintLabel_->font())
            .boundingRect(QRect(0, 0, width - 48, 10000),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, hintLabel_->text());
    hintLabel_->setFixedHeight(std::clamp(wrapped.height() + 2, 18, 42));

    // Lifts the height fixed by an earlier call before a new one is worked out.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    // Changed texts and sizes otherwise reach the layout only with a later event; activating it
    // now makes the size hint below current.
    layout()->activate();
    const int height = layout()->sizeHint().height();
    setFixedHeight(height);
    resize(width + kFrameWidth, height);
}

// An unknown total, zero or negative, leaves the display as it was. Otherwise 150 of 400 bytes
// shows 37%, as the division drops the fraction, and more bytes than announced still show 100%.
void AutoUpdateWidget::showDownloadProgress(qint64 received, qint64 total) {
    if (total <= 0) {
        return;
    }
    const qint64 percent = std::clamp<qint64>(received * 100 / total, 0, 100);
    progressBar_->setSmoothValue(static_cast<int>(percent));
    percentLabel_->setText(QString::number(percent) + QLatin1Char('%'));
}

bool AutoUpdateWidget::downloadRunning() const {
    return thread_ != nullptr && thread_->isRunning();
}

void AutoUpdateWidget::startUpdateWorker() {
    // One download at a time: a second start while the thread runs changes nothing.
    if (downloadRunning()) {
        return;
    }
    handedOver_ = false;
    handOverRunning_ = false;
    const QString folder =
        applicationFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : applicationFolder_;
    auto* thread = new QThread(this);
    thread->setObjectName(QStringLiteral("installer-download"));
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread.
    auto* worker = new UpdateWorker(
        downloadUrl_, QDir(folder).filePath(QLatin1String(UpdateWorker::kInstallerFileName)));
    // Set before the move and the start, while no other thread can be using the worker.
    worker->setStallTimeoutMs(stallTimeoutMs_);
    worker->moveToThread(thread);
    thread_ = thread;
    worker_ = worker;

    // The worker belongs to the new thread, so startDownload() runs there, while the connections
    // to this widget deliver their calls on the widget's own thread.
    connect(thread, &QThread::started, worker, &UpdateWorker::startDownload);
    connect(worker, &UpdateWorker::downloadFinishedSig, thread, &QThread::quit);
    connect(worker, &UpdateWorker::downloadCanceledSig, thread, &QThread::quit);
    connect(worker, &UpdateWorker::downloadFinishedSig, this,
            &AutoUpdateWidget::onDownloadFinished);
    connect(worker, &UpdateWorker::downloadWriteFailedSig, this, &AutoUpdateWidget::showFailure);
    connect(worker, &UpdateWorker::downloadProgressSig, this,
            [this](qlonglong received, qlonglong total) { showDownloadProgress(received, total); });
    // Both objects are deleted once the thread has finished, so each download gets a new pair and
    // worker_ has to be checked before use.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The cancel request is queued to the worker's thread and takes effect when that thread's
    // event loop handles it.
    connect(this, &AutoUpdateWidget::cancelDownloadSig, worker,
            &UpdateWorker::abortDownloadRequest);

    changeLogText_->setPlainText(updateLog_);
    thread->start();
}

void AutoUpdateWidget::onCancelDownload() {
    mainPopupOpen() = false;
    close();
    // Once the launcher has confirmed, the update is in its hands, so closing the window no longer
    // cancels anything.
    if (!handedOver_) {
        emit cancelDownloadSig();
    }
}

// Unlike onCancelDownload(), this leaves the mainPopupOpen() flag alone and hides the window
// without going through close().
void AutoUpdateWidget::cancelForShutdown() {
    hide();
    if (!handedOver_) {
        emit cancelDownloadSig();
    }
}

// Cuts the signals that the worker and the hub send to this widget, so that late progress or
// finish signals do not reach it during shutdown. The opposite direction stays connected, so a
// cancel can still get through to the worker.
void AutoUpdateWidget::disconnectForShutdown() {
    if (UpdateWorker* worker = worker_.data()) {
        worker->disconnect(this);
    }
    if (OzraIntermidate* hub = ozraHub()) {
        hub->disconnect(this);
    }
}

void AutoUpdateWidget::openOfficialDownloadPage() {
    if (siteUrl_.isEmpty()) {
        qInfo().noquote() << "[ui/update] no web site address is configured: no download page";
        return;
    }
    const QUrl page(siteUrl_ + QStringLiteral("/download"));
    // A handler in openUrl_ takes the place of the desktop's browser.
    if (openUrl_) {
        openUrl_(page);
    } else {
        QDesktopServices::openUrl(page);
    }
}

// Reuses the window title and the hint about the web site as the message. A set failureNotice_
// replaces the message box, which otherwise blocks the caller until it is dismissed.
void AutoUpdateWidget::showFailure() {
    if (failureNotice_) {
        failureNotice_(windowTitle(), hintLabel_->text());
        return;
    }
    QMessageBox::warning(this, windowTitle(), hintLabel_->text(), QMessageBox::Ok);
}

void AutoUpdateWidget::onDownloadFinished() {
    // handOverRunning_ covers a finished signal that arrives while run() is still in progress, and
    // handedOver_ one that comes after success.
    if (handedOver_ || handOverRunning_) {
        return;
    }
    handOverRunning_ = true;
    const QString folder =
        applicationFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : applicationFolder_;
    account::LauncherHandOver handOver(folder, QCoreApplication::applicationFilePath(), key_);
    handOver.setReadyWaitMs(readyWaitMs_);
    // Without a responderPid_ function, run() is given 0.
    account::LauncherHandOver::Result result = handOver.run(responderPid_ ? responderPid_() : 0u);
    // Any outcome but Confirmed keeps the program running. The flag is reset before the notice, so
    // that a later download can try the hand-over again.
    if (result.outcome != account::LauncherHandOver::Outcome::Confirmed) {
        handOverRunning_ = false;
        showFailure();
        return;
    }
    handedOver_ = true;
    handOverRunning_ = false;
    if (UpdateWorker* worker = worker_.data()) {
        // The window's own methods already hold back the signal once handedOver_ is set; this also
        // removes the link itself, so no later emission can reach the worker.
        disconnect(this, &AutoUpdateWidget::cancelDownloadSig, worker,
                   &UpdateWorker::abortDownloadRequest);
    }
    OzraIntermidate* hub = ozraHub();
    // Without a hub nobody can be asked to close the main window, so the launcher that has just
    // confirmed is ended again. handedOver_ goes back to false because the hand-over no longer
    // stands.
    if (hub == nullptr) {
        qCritical().noquote() << "无法进入主窗口安全退出流程，终止更新启动器";
        account::LauncherHandOver::terminateLauncherProcess(result.launcher);
        handedOver_ = false;
        showFailure();
        return;
    }
    // Only asks for the close; it comes last, when the flags are settled and the worker can no
    // longer be cancelled from here.
    emit hub->closeMainWindowSig();
}
