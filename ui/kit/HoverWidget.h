#pragma once

#include <QString>
#include <QWidget>

// A panel that turns grey while hovered (when hoverEnabled) and restores
// normalStyle on leave; any button release emits clicked(). GUI thread.
class HoverWidget : public QWidget {
    Q_OBJECT

public:
    explicit HoverWidget(QWidget* parent = nullptr);

    QString normalStyle;
    bool hoverEnabled = true;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
