#pragma once

#include <QPoint>
#include <QWidget>

// The preview window's title area: a left-button drag moves the parent window
// (not while it is maximised); a double click emits the hub's
// maxToggleDoubleClickSig. GUI thread.
class ozradragablewidget : public QWidget {
public:
    explicit ozradragablewidget(QWidget* parent = nullptr);

    // Slot of cameraWidget::notifyMaxStateSig: non-zero means maximised.
    void setMaxState(int state);
    bool isMaximizedState() const { return maximized; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPoint dragOffset;
    bool maximized = false;
};
