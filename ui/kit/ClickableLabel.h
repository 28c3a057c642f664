#pragma once

#include <QLabel>

// A label that emits clicked() when the left button is released over it; the
// release then goes on to QLabel. GUI thread.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
