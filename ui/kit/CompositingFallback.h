#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QVector>

class QWidget;

// Frameless windows with a translucent background on a desktop without a
// compositing manager (platform::DesktopCompositing): there the transparent
// pixels of such a window show black, so the drop-shadow margins of the
// cards and the whole of the preview's overlay window would cover what lies
// beneath in black. While no compositor runs, every such window is shaped
// to its visible parts: the union of its shown child widgets (through a
// child that fills the whole window, its children), with rounded corners;
// a window showing no child at all keeps only its transparent-for-input
// overlays invisible. Windows draw the rest opaque (opaqueWindows()). When
// a compositor starts, the shapes are removed; when it ends, they return.
// One per process, a child of the application. GUI thread.
class CompositingFallback : public QObject {
    Q_OBJECT

public:
    // Installs the filter once per process; later calls do nothing. Needs the
    // application object.
    static void installOnApplication();
    // True while no compositing manager runs: translucent windows should
    // paint their backgrounds opaque.
    static bool opaqueWindows();
    // The shape a translucent window gets without a compositor, in its own
    // coordinates; empty when the window shows no child.
    static QRegion visiblePartsOf(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CompositingFallback(QObject* parent);
    void schedule(QWidget* window);
    void applyPending();
    void applyToAll();
    void apply(QWidget& window);

    QVector<QPointer<QWidget>> pending_;
    bool applyQueued_ = false;
};
