#pragma once

#include <QStyledItemDelegate>

// Popup rows of CustomComboBox: 24 pixels high, the selected row blue with
// white text, the others dark grey text on the popup's background.
// GUI thread.
class ComboItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ComboItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
