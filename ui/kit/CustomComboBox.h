#pragma once

#include <QComboBox>
#include <QPixmap>

// A compact 221 x 22 combo box with its own painting: a white rounded box
// whose border turns blue while the popup is open, the current text and a
// small arrow picture; its popup rows come from ComboItemDelegate.
// GUI thread.
class CustomComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CustomComboBox(QWidget* parent = nullptr);

    void hidePopup() override;
    bool isPopupShown() const { return popupShown; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap arrowPixmap;
    bool popupShown = false;
};
