/*
 * Turns the count of published frames into the overlay text and puts that text on a label. On the
 * worker's thread the loop waits out an interval, takes the count, composes the text from the
 * geometry atomics and stores it under a mutex. The hub's signal then only says that something new
 * is there: it carries no text, so the GUI side fetches the latest through the shared string.
 */
#include "preview/fps/OzraFpsWorker.h"

#include <algorithm>
#include <mutex>

#include <QDeadlineTimer>
#include <QDebug>
#include <QLabel>
#include <QThread>

#include "localmedia/player/LocalPlaybackValues.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/SessionFlags.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"
#include "ui/kit/TeskarText.h"

namespace {

std::mutex overlayTextMutex;
QString overlayText;  // Guarded by overlayTextMutex.

bool localTierCropValid(int tier) {
    switch (tier) {
        case media::kTierSource:
            return localmedia::ultraCropActive.load();
        case media::kTierHigh:
            return localmedia::highCropActive.load();
        default:
            return localmedia::standardCropActive.load();
    }
}

}  // namespace

QString fpsOverlayText() {
    const std::lock_guard<std::mutex> lock(overlayTextMutex);
    return overlayText;
}

// Starts from the frame size and swaps in crop sides where a crop applies. A cast landscape frame
// of 1440x1080 with a crop width of 1920 and the landscape switch on reads 1920*1080.
QString composeFpsOverlayText(int frames) {
    // Read without the frame-data lock: one tick may pair sizes of two
    // successive layouts, which the next tick corrects.
    const int w = media::outputGeometry[media::kOutputWidth].load();
    const int h = media::outputGeometry[media::kOutputHeight].load();
    const int cw = media::outputGeometry[media::kCropWidth].load();
    const int ch = media::outputGeometry[media::kCropHeight].load();
    const bool landscape = media::frameIsLandscape.load();
    int a = w;
    int b = h;
    if (receivers::currentCastSource.load() == receivers::CastSourceKind::LocalMedia) {
        // A tier with an active crop reports both crop sides; otherwise a source that is not 16:9
        // has only its long side replaced.
        if (localTierCropValid(media::resolutionTier.load())) {
            a = cw;
            b = ch;
        } else if (media::sourceIs16x9.load()) {
            a = w;
            b = h;
        } else if (landscape) {
            a = cw;
        } else {
            b = ch;
        }
    } else if (landscape && media::landscapeCrop16x9Enabled.load()) {
        a = cw;
    } else if (!landscape && media::portraitCrop16x9Enabled.load()) {
        b = ch;
    }
    return QString::number(a) + QLatin1Char('*') + QString::number(b) + QLatin1Char('\n') +
           teskarText("帧率:") + QString::number(frames);
}

QSize showFpsLabel(QLabel& label) {
    label.setText(fpsOverlayText());
    if (!label.text().isEmpty()) {
        const QFontMetrics metrics(label.font());
        // A wrapping label is measured at its present width, or at 10000 when it has none yet, so
        // that width does not force extra line breaks.
        const QRect bounds =
            label.wordWrap() ? metrics.boundingRect(
                                   QRect(0, 0, label.width() < 1 ? 10000 : label.width(), 10000),
                                   Qt::TextWordWrap, label.text())
                             : metrics.boundingRect(label.text());
        const QMargins m = label.contentsMargins();
        label.resize(bounds.width() + m.left() + m.right() + 10,
                     bounds.height() + m.top() + m.bottom() + 10);
    }
    // Read back from the label, because resize() respects its minimum and maximum size and is
    // skipped for an empty text.
    const QSize size = label.size();
    label.setGeometry(10, 38, size.width(), size.height());
    qInfo().noquote() << "宽宽宽：" << size.width() << "高高高:" << size.height() << "内容："
                      << label.text();
    label.show();
    return size;
}

OzraFpsWorker::OzraFpsWorker(const std::atomic<bool>& quitting, QObject* parent)
    : QObject(parent), quitting_(quitting) {
}

void OzraFpsWorker::tick() {
    // One exchange reads and resets, so no frame falls between the two.
    const int frames = media::fpsFrameCounter.exchange(0);
    const QString text = composeFpsOverlayText(frames);
    {
        // The lock covers only the assignment and is released before the signal: a directly
        // connected slot calling fpsOverlayText() would otherwise wait for the mutex its own
        // thread holds.
        const std::lock_guard<std::mutex> lock(overlayTextMutex);
        overlayText = text;
    }
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->updateFpsSig();
    }
}

// Asks the current thread for its interruption flag, so it is meaningful only when called on the
// worker's own thread.
bool OzraFpsWorker::stopRequested() const {
    return quitting_.load() || QThread::currentThread()->isInterruptionRequested();
}

void OzraFpsWorker::countFps() {
    while (!stopRequested()) {
        // The wait ends at the interval or, within 50 ms, when asked to stop.
        QDeadlineTimer deadline(intervalMs_);
        while (!stopRequested() && !deadline.hasExpired()) {
            // The last slice is cut to the time left: with 20 ms remaining it sleeps 20, not 50.
            QThread::msleep(
                static_cast<unsigned long>(std::min<qint64>(50, deadline.remainingTime())));
        }
        // The wait also ends on a stop request, which must not lead to another tick.
        if (stopRequested()) {
            break;
        }
        tick();
    }
    emit finishFpsWorker();
}

QThread* startFrameRateThread(const std::atomic<bool>& quitting, QObject* owner) {
    // Created without a parent, since moveToThread() refuses an object that has one.
    auto* worker = new OzraFpsWorker(quitting);
    auto* thread = new QThread(owner);
    thread->setObjectName(QStringLiteral("fps"));
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::started, worker, &OzraFpsWorker::countFps);
    // The thread object belongs to the thread that created it, so this quit is delivered through
    // the creator's event loop.
    QObject::connect(worker, &OzraFpsWorker::finishFpsWorker, thread, &QThread::quit);
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
    return thread;
}
