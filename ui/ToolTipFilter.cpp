/*
 * Keeps a single event filter on the application object and tracks it through gFilter.
 */
#include "ui/ToolTipFilter.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
ToolTipFilter* gFilter = nullptr;  // GUI thread only; owned by the application.
}  // namespace

ToolTipFilter::ToolTipFilter(QObject* parent) : QObject(parent), showTimer_(new QTimer(this)) {
    showTimer_->setSingleShot(true);
    showTimer_->setInterval(50);
}

void ToolTipFilter::installOnApplication() {
    QCoreApplication* app = QCoreApplication::instance();
    if (gFilter != nullptr || app == nullptr) {
        return;
    }
    gFilter = new ToolTipFilter(app);
    app->installEventFilter(gFilter);
    // The application deletes the filter as its child. Clearing the pointer then avoids a dangling
    // gFilter and lets a later application object get a filter of its own.
    QObject::connect(gFilter, &QObject::destroyed, [] { gFilter = nullptr; });
}

bool ToolTipFilter::isInstalled() {
    return gFilter != nullptr;
}

bool ToolTipFilter::eventFilter(QObject* watched, QEvent* event) {
    return QObject::eventFilter(watched, event);
}
