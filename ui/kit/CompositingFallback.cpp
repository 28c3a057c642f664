/*
 * Masks translucent top-level windows while no compositor runs. An application-wide event filter
 * notices changes to a window or its parts and queues that window; a zero timer then reshapes the
 * queued windows together. A change of the compositor state skips the queue and goes through the
 * top-level windows directly. Both paths end in apply(), which sets, keeps or removes the mask and
 * records it in a dynamic property of the window.
 */
#include "ui/kit/CompositingFallback.h"

#include <QApplication>
#include <QEvent>
#include <QPainterPath>
#include <QPolygon>
#include <QTimer>
#include <QWidget>

#include "platform/window/DesktopCompositing.h"

namespace {

CompositingFallback* gFallback = nullptr;  // GUI thread only; owned by the application.

// Marks a window this filter shaped, so that only those lose their shape
// when a compositor starts.
const char kShapedProperty[] = "ozraCompositingShape";
// Corner radius of the cards' shapes: the cards round theirs by 5 to 10.
constexpr qreal kCornerRadius = 6.0;

bool translucentWindow(const QWidget* widget) {
    return widget != nullptr && widget->isWindow() &&
           widget->testAttribute(Qt::WA_TranslucentBackground) &&
           widget->windowType() != Qt::Desktop;
}

// Below 24 pixels in either direction (4 times the radius of 6) the part stays a plain rectangle.
QRegion roundedRegion(const QRect& rect) {
    if (rect.width() < 4 * kCornerRadius || rect.height() < 4 * kCornerRadius) {
        return QRegion(rect);
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), kCornerRadius, kCornerRadius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// The visible children of `parent`, offset by `origin` (their parent's
// position in the window); a child as large as the window is a frame whose
// own children are the visible parts.
void collectVisibleParts(const QWidget& parent, const QPoint& origin, const QSize& windowSize,
                         int depth, QRegion* region) {
    for (QObject* object : parent.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isHidden() is not the opposite of isVisible(): a child that is not hidden itself still
        // counts while its parent is not visible.
        if (child == nullptr || child->isWindow() || child->isHidden()) {
            continue;
        }
        const QRect rect = child->geometry().translated(origin);
        if (rect.isEmpty()) {
            continue;
        }
        // One pixel of slack: in a 400 x 300 window a child of 399 x 299 still counts as filling
        // it.
        const bool fillsWindow =
            rect.width() >= windowSize.width() - 1 && rect.height() >= windowSize.height() - 1;
        // A filling child is looked through only at depths 0 to 2 and if it paints no background
        // of its own. Otherwise, or when nothing is found inside it, its whole rectangle joins the
        // shape.
        if (fillsWindow && depth < 3 && !child->autoFillBackground() &&
            !child->testAttribute(Qt::WA_StyledBackground)) {
            QRegion inner;
            collectVisibleParts(*child, rect.topLeft(), windowSize, depth + 1, &inner);
            if (!inner.isEmpty()) {
                *region += inner;
                continue;
            }
        }
        *region += roundedRegion(rect);
    }
}

}  // namespace

CompositingFallback::CompositingFallback(QObject* parent) : QObject(parent) {
    // One slot serves both directions, because apply() asks opaqueWindows() afresh for each
    // window.
    connect(&platform::DesktopCompositing::instance(), &platform::DesktopCompositing::activeChanged,
            this, &CompositingFallback::applyToAll);
}

void CompositingFallback::installOnApplication() {
    QCoreApplication* app = QCoreApplication::instance();
    if (gFallback != nullptr || app == nullptr) {
        return;
    }
    gFallback = new CompositingFallback(app);
    app->installEventFilter(gFallback);
    // The application deletes the filter as its child; the reset keeps gFallback from dangling and
    // lets a later application object install a new one.
    QObject::connect(gFallback, &QObject::destroyed, [] { gFallback = nullptr; });
    // Windows that already exist may have sent their show events before the filter was there.
    gFallback->applyToAll();
}

bool CompositingFallback::opaqueWindows() {
    return QCoreApplication::instance() != nullptr &&
           !platform::DesktopCompositing::instance().active();
}

QRegion CompositingFallback::visiblePartsOf(const QWidget& window) {
    QRegion region;
    collectVisibleParts(window, QPoint(0, 0), window.size(), 0, &region);
    // Cuts off children that reach beyond the window's edges.
    return region & QRegion(window.rect());
}

// Only observes: each path returns false, so the events still reach their receivers.
bool CompositingFallback::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            break;
        default:
            return false;
    }
    if (!watched->isWidgetType() || !opaqueWindows()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) {
        // The mask is in window coordinates, so moving the window itself leaves it valid; moving a
        // child does not.
        if (translucentWindow(widget) && event->type() != QEvent::Move) {
            schedule(widget);
        }
        return false;
    }
    // A part of a translucent window (its children and grandchildren).
    QWidget* parent = widget->parentWidget();
    // Looks at most three ancestors up and stops at the first window, translucent or not.
    for (int depth = 0; parent != nullptr && depth < 3; ++depth) {
        if (parent->isWindow()) {
            if (translucentWindow(parent)) {
                schedule(parent);
            }
            break;
        }
        parent = parent->parentWidget();
    }
    return false;
}

// A burst of events for one window becomes one entry and one timer shot. The delay matters: the
// filter sees an event before its receiver does, and at ChildAdded the child may not be fully
// constructed.
void CompositingFallback::schedule(QWidget* window) {
    if (!pending_.contains(window)) {
        pending_.append(window);
    }
    if (!applyQueued_) {
        applyQueued_ = true;
        QTimer::singleShot(0, this, &CompositingFallback::applyPending);
    }
}

void CompositingFallback::applyPending() {
    // Flag and list are reset before the loop, so that windows scheduled while masks are being set
    // go into a fresh list with its own timer shot. A window deleted since it was queued is a null
    // QPointer and is skipped.
    applyQueued_ = false;
    const QVector<QPointer<QWidget>> windows = std::move(pending_);
    pending_.clear();
    for (const QPointer<QWidget>& window : windows) {
        if (window) {
            apply(*window);
        }
    }
}

void CompositingFallback::applyToAll() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (translucentWindow(window)) {
            apply(*window);
        }
    }
}

void CompositingFallback::apply(QWidget& window) {
    if (!opaqueWindows()) {
        if (window.property(kShapedProperty).toBool()) {
            window.clearMask();
            window.setProperty(kShapedProperty, false);
            window.update();
        }
        return;
    }
    QRegion region = visiblePartsOf(window);
    if (region.isEmpty()) {
        if (!window.windowFlags().testFlag(Qt::WindowTransparentForInput)) {
            // Nothing to shape to (a menu or a tooltip drawing itself).
            if (window.property(kShapedProperty).toBool()) {
                window.clearMask();
                window.setProperty(kShapedProperty, false);
            }
            return;
        }
        // An overlay with nothing on it: a shape outside the window (Qt
        // reads an empty region as "no shape").
        region = QRegion(-1, -1, 1, 1);
    }
    // An unchanged shape ends here, which saves a repaint. The property is checked too, so a mask
    // set elsewhere does not count as this filter's.
    if (window.property(kShapedProperty).toBool() && window.mask() == region) {
        return;
    }
    window.setMask(region);
    window.setProperty(kShapedProperty, true);
    window.update();
}
