#include "ui/kit/DirectionLayout.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTabBar>
#include <QVariant>
#include <QWidget>

namespace {

// Where the last mirroring put a child, and its left-to-right x then.
constexpr char kMirroredX[] = "ozraMirroredX";
constexpr char kLeftToRightX[] = "ozraLeftToRightX";

// Qt's own controls place their inner parts for the direction themselves.
bool placesOwnParts(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(widget) != nullptr ||
           qobject_cast<const QTabBar*>(widget) != nullptr ||
           qobject_cast<const QProgressBar*>(widget) != nullptr;
}

// Moves the hand-placed children of `container` (one level) for the
// direction; true when it has any.
bool mirrorLevel(QWidget* container, bool rightToLeft) {
    const int width = container->width();
    const QLayout* layout = container->layout();
    bool handPlaced = false;
    for (QObject* object : container->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr || child->isWindow()) {
            continue;
        }
        // A layout mirrors the children it places (a stacked widget's pages
        // fill it); only hand-placed children are moved.
        const bool laidOut = layout != nullptr && layout->indexOf(child) >= 0;
        if (laidOut) {
            if (qobject_cast<const QStackedLayout*>(layout) != nullptr &&
                child->geometry() != container->contentsRect()) {
                // A page not shown yet has not been sized by its stack.
                child->setGeometry(container->contentsRect());
            }
            continue;
        }
        handPlaced = true;
        const QVariant mirrored = child->property(kMirroredX);
        const bool isMirrored = mirrored.isValid() && mirrored.toInt() == child->x();
        const int ltrX = isMirrored ? child->property(kLeftToRightX).toInt() : child->x();
        if (rightToLeft) {
            const int x = width - ltrX - child->width();
            child->move(x, child->y());
            child->setProperty(kMirroredX, x);
            child->setProperty(kLeftToRightX, ltrX);
        } else if (isMirrored) {
            child->move(ltrX, child->y());
            child->setProperty(kMirroredX, QVariant());
            child->setProperty(kLeftToRightX, QVariant());
        }
    }
    return handPlaced;
}

// Mirrors a container's hand-placed children again whenever a layout or
// its owner gives it a new size: a mirrored position depends on the width.
class MirrorOnResize final : public QObject {
public:
    explicit MirrorOnResize(QWidget* container) : QObject(container) {
        setObjectName(QLatin1String(kFilterName));
        container->installEventFilter(this);
    }
    static constexpr char kFilterName[] = "ozraMirrorOnResize";

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == parent()) {
            mirrorLevel(static_cast<QWidget*>(watched),
                        QGuiApplication::layoutDirection() == Qt::RightToLeft);
        }
        return false;
    }
};

void mirrorChildren(QWidget* container, bool rightToLeft) {
    if (mirrorLevel(container, rightToLeft) && rightToLeft &&
        container->findChild<MirrorOnResize*>(QLatin1String(MirrorOnResize::kFilterName),
                                              Qt::FindDirectChildrenOnly) == nullptr) {
        new MirrorOnResize(container);
    }
    for (QObject* object : container->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !child->isWindow() && !placesOwnParts(child)) {
            mirrorChildren(child, rightToLeft);
        }
    }
}

}  // namespace

void layOutForDirection(QWidget* container) {
    if (container == nullptr) {
        return;
    }
    mirrorChildren(container, QGuiApplication::layoutDirection() == Qt::RightToLeft);
}

int leftToRightX(const QWidget* child) {
    const QVariant mirrored = child->property(kMirroredX);
    if (mirrored.isValid() && mirrored.toInt() == child->x()) {
        return child->property(kLeftToRightX).toInt();
    }
    return child->x();
}
