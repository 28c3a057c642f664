#pragma once

#include <QObject>

class QTimer;

// Application-wide tooltip filter: one per process, a child of the
// application object. This stand-in passes every event through unchanged;
// the widget kit's custom tooltip replaces it.
class ToolTipFilter : public QObject {
    Q_OBJECT

public:
    // Installs the filter once per process; later calls do nothing. Needs the
    // application object. GUI thread.
    static void installOnApplication();
    static bool isInstalled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ToolTipFilter(QObject* parent);
    QTimer* showTimer_ = nullptr;  // 50 ms single shot; owned as a child.
};
