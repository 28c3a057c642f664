#include "ui/kit/DirectionLayout.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

namespace {

// Where the last mirroring put a child, and its left-to-right x then.
constexpr char kMirroredX[] = "ozraMirroredX";
constexpr char kLeftToRightX[] = "ozraLeftToRightX";

void mirrorChildren(QWidget* container, bool rightToLeft) {
    const int width = container->width();
    const QObjectList children = container->children();
    for (QObject* object : children) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr || child->isWindow()) {
            continue;
        }
        const QVariant mirrored = child->property(kMirroredX);
        const bool isMirrored = mirrored.isValid() && mirrored.toInt() == child->x();
        const int ltrX = isMirrored ? child->property(kLeftToRightX).toInt() : child->x();
        if (rightToLeft) {
            const int x = width - ltrX - child->width();
            child->move(x, child->y());
            child->setProperty(kMirroredX, x);
            child->setProperty(kLeftToRightX, ltrX);
        } else {
            child->move(ltrX, child->y());
            child->setProperty(kMirroredX, QVariant());
            child->setProperty(kLeftToRightX, QVariant());
        }
        if (child->layout() == nullptr && qobject_cast<QAbstractScrollArea*>(child) == nullptr) {
            mirrorChildren(child, rightToLeft);
        }
    }
}

}  // namespace

void layOutForDirection(QWidget* container) {
    if (container->layout() != nullptr) {
        return;
    }
    mirrorChildren(container, QGuiApplication::layoutDirection() == Qt::RightToLeft);
}
