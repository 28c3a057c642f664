#pragma once

#include <QWidget>

// A rounded grey panel that emits clicked() when any mouse button is released
// over it. GUI thread.
class ClickableWidget : public QWidget {
    Q_OBJECT

public:
    explicit ClickableWidget(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
