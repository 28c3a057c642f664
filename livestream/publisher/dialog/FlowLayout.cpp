/*
 * Wraps layout items onto lines with one routine, doLayout, that serves both measuring and
 * placing. Qt asks heightForWidth for the height at a given width and later calls setGeometry; as
 * both run the same loop, the promised height matches the placement. The items are owned here
 * until takeAt hands one out.
 */
#include "livestream/publisher/dialog/FlowLayout.h"

#include <algorithm>

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

namespace livestream {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // Deletes the layout items only; the widgets they refer to belong to their parent widget.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::count() const {
    return static_cast<int>(items_.size());
}

QSize FlowLayout::sizeHint() const {
    // The real height depends on the width, so only the largest single item is reported here.
    return minimumSize();
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return doLayout(QRect(0, 0, width, 0), true);
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    const Qt::LayoutDirection direction = parentWidget() != nullptr
                                              ? parentWidget()->layoutDirection()
                                              : QGuiApplication::layoutDirection();
    for (QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + horizontalSpacing_;
        // right() is x + width - 1, hence the + 1. In a width of 100 with spacings 8 and 6, three
        // 40x20 items end at 40, 88 and 136: the third wraps to y = 26 and the height used is 46.
        // The lineHeight test keeps a line's first item from wrapping.
        if (nextX - horizontalSpacing_ > rect.right() + 1 && lineHeight > 0) {
            x = rect.x();
            y = y + lineHeight + verticalSpacing_;
            nextX = x + hint.width() + horizontalSpacing_;
            lineHeight = 0;
        }
        if (!testOnly) {
            // Lines run from the right edge in a right-to-left language.
            item->setGeometry(QStyle::visualRect(direction, rect, QRect(QPoint(x, y), hint)));
        }
        x = nextX;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

}  // namespace livestream
