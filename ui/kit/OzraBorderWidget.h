#pragma once

#include <QPoint>
#include <QWidget>

// Base of the frameless secondary windows (settings, about, account, support,
// update, QR login): a left-button press on a free spot and a move drag the
// window; presses of other buttons start nothing and are not passed on.
// Children that take the mouse themselves (buttons, edits) never drag.
// GUI thread.
class OzraBorderWidget : public QWidget {
    Q_OBJECT

public:
    explicit OzraBorderWidget(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint dragOffset;
};
