#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;

// One row of the preview window's right-click menu: its text on the left,
// an optional 14 px icon at the right end, a rounded grey look while
// hovered (lighter) or pressed (darker). A release of any mouse button
// inside the row emits clicked().
//
// Threads: GUI thread only.
class MyMenuItemWidget : public QWidget {
    Q_OBJECT

public:
    MyMenuItemWidget(const QString& text, const QIcon& icon, int width, QWidget* parent = nullptr);
    ~MyMenuItemWidget() override;

    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    QLabel* textLabel() const { return textLabel_; }

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered_ = false;
    bool pressed_ = false;
    QLabel* textLabel_ = nullptr;  // child
    QLabel* iconLabel_ = nullptr;  // child
};
