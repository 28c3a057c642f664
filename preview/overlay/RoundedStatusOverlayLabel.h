#pragma once

#include <QColor>
#include <QLabel>

// A notice on the overlay window: one line of white text on a rounded
// rectangle (radius 8) of its background colour. The push status and the
// stream-mode notice are two of them.
//
// Threads: GUI thread only.
class RoundedStatusOverlayLabel : public QLabel {
    Q_OBJECT

public:
    explicit RoundedStatusOverlayLabel(QWidget* parent = nullptr);
    ~RoundedStatusOverlayLabel() override;

    QColor backgroundColor() const { return background_; }
    // Stores the colour and repaints, only when it differs.
    void setBackgroundColor(const QColor& color);
    // Text advance + 28 wide, at least 34 high.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_{70, 78, 92, 220};
};
