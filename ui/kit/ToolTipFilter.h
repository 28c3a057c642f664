#pragma once

#include <QObject>

class QTimer;
class QWidget;

// The application-wide tooltip filter: swallows Qt's own tooltip events and
// opens CustomToolTip 50 ms after the pointer entered a widget that has a
// tooltip; leaving the widget or pressing a button hides it. Every event
// still reaches its target. One per process, a child of the application.
// GUI thread.
class ToolTipFilter : public QObject {
    Q_OBJECT

public:
    // Installs the filter once per process; later calls do nothing. Needs the
    // application object.
    static void installOnApplication();
    static bool isInstalled();
    // Delay between entering a widget and showing its tooltip.
    static constexpr int kShowDelayMs = 50;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ToolTipFilter(QObject* parent);
    void showForHovered();

    QTimer* timer;
    QWidget* hovered = nullptr;
};
