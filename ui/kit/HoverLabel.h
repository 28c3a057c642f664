#pragma once

#include <QLabel>
#include <QPixmap>

// A label showing normalPixmap, or hoverPixmap while the pointer is over it,
// each scaled to the label's size (aspect ratio kept). The owner fills both
// pictures. GUI thread.
class HoverLabel : public QLabel {
    Q_OBJECT

public:
    explicit HoverLabel(QWidget* parent = nullptr);

    QPixmap normalPixmap;
    QPixmap hoverPixmap;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
