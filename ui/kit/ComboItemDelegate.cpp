/*
 * Draws popup rows by hand from the display text and the selected state, without the base
 * delegate, so icons and check marks of the model do not appear.
 */
#include "ui/kit/ComboItemDelegate.h"

#include <QPainter>

ComboItemDelegate::ComboItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {
}

void ComboItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The view paints its rows with one painter; pen and render hint must not leak into the next
    // row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A 24 pixel row gets a 22 pixel fill, which leaves 2 pixels between neighbours.
    const QRect r = option.rect.adjusted(2, 1, -2, -1);
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(r, QColor(0, 122, 255));
        painter->setPen(Qt::white);
    } else {
        painter->setPen(QColor(51, 51, 51));
    }
    painter->drawText(r.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize ComboItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& /*index*/) const {
    return {option.rect.width(), 24};
}
