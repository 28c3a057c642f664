/*
 * Watches the events of the whole application and keeps one hovered widget and one single-shot
 * timer. Enter records the widget and starts the timer, whose timeout shows the tip; leave, a
 * press or the widget's destruction cancels it. Installation has to follow creation of the
 * application object, which owns the filter.
 */
#include "ui/kit/ToolTipFilter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/kit/CustomToolTip.h"

namespace {
ToolTipFilter* gFilter = nullptr;  // GUI thread only; owned by the application.
}  // namespace

ToolTipFilter::ToolTipFilter(QObject* parent) : QObject(parent), timer(new QTimer(this)) {
    timer->setSingleShot(true);
    timer->setInterval(kShowDelayMs);
    connect(timer, &QTimer::timeout, this, &ToolTipFilter::showForHovered);
}

void ToolTipFilter::installOnApplication() {
    QCoreApplication* app = QCoreApplication::instance();
    if (gFilter != nullptr || app == nullptr) {
        return;
    }
    gFilter = new ToolTipFilter(app);
    app->installEventFilter(gFilter);
    // Clears the pointer when the application deletes the filter, so isInstalled() turns false and
    // a later install can work.
    QObject::connect(gFilter, &QObject::destroyed, [] { gFilter = nullptr; });
}

bool ToolTipFilter::isInstalled() {
    return gFilter != nullptr;
}

bool ToolTipFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
            // Entering a widget without a tooltip leaves `hovered` and the timer as they are.
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget != nullptr && !widget->toolTip().isEmpty()) {
                hovered = widget;
                // Restarts a running timer, so the delay counts from the latest enter.
                timer->start();
            }
            break;
        case QEvent::Leave:
            if (watched == hovered) {
                CustomToolTip::instance()->hideTip();
                timer->stop();
                hovered = nullptr;
            }
            break;
        case QEvent::MouseButtonPress:
            if (hovered != nullptr) {
                CustomToolTip::instance()->hideTip();
            }
            // `hovered` stays set, so a later leave is still recognised, but the tip does not come
            // back until the next enter.
            timer->stop();
            break;
        case QEvent::ToolTip:
            // The one type stopped here; otherwise Qt's own tip could open beside the custom one.
            return true;
        case QEvent::Destroy:
            // `hovered` is a plain pointer, so it must be dropped before the widget is gone, or
            // the timeout would use freed memory.
            if (watched == hovered) {
                timer->stop();
                hovered = nullptr;
            }
            break;
        default:
            break;
    }
    return false;
}

void ToolTipFilter::showForHovered() {
    // Checked again because the tooltip text may have been cleared during the delay.
    if (hovered == nullptr || hovered->toolTip().isEmpty()) {
        return;
    }
    CustomToolTip::instance()->showTip(hovered->toolTip(), hovered, QCursor::pos());
}
