#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

// The application-wide tooltip that replaces Qt's own: a frameless,
// non-activating window with one styled label, shown by ToolTipFilter. It
// follows a language change while open, rereading its target's tooltip.
// One process-wide instance (instance()), created on first use without a
// parent and kept until the application ends. GUI thread.
class CustomToolTip : public QWidget {
    Q_OBJECT

public:
    explicit CustomToolTip(QWidget* parent = nullptr);

    static CustomToolTip* instance();

    // Shows `text` for `target` near `cursor` (global), kept on its screen:
    // at cursor + (10, 20), moved left of the right edge and above the cursor
    // when it would pass the bottom edge.
    void showTip(const QString& text, QWidget* target, const QPoint& cursor);
    void hideTip();
    QString shownText() const;
    QWidget* target() const { return target_; }

public slots:
    void refreshLanguage(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label;
    QString text;
    QPointer<QWidget> target_;
};
