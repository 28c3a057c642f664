#pragma once

#include <QPixmap>
#include <QPushButton>

// A frameless button painted as a picture stretched over it: hoverPixmap while
// hovered (when it is set), else normalPixmap; its text, if any, in white on
// top. GUI thread.
class ImageButton : public QPushButton {
    Q_OBJECT

public:
    explicit ImageButton(QWidget* parent = nullptr);

    QPixmap normalPixmap;
    QPixmap hoverPixmap;
    bool hovered = false;

    // The picture painted now.
    const QPixmap& shownPixmap() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
