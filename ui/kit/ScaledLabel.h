#pragma once

#include <QLabel>
#include <QPixmap>

// A fixed-size label that paints `pixmap` stretched over its whole area
// (aspect ratio ignored) inside rounded corners of radius 3, then its normal
// label content; a left-button release emits clicked(). GUI thread.
class ScaledLabel : public QLabel {
    Q_OBJECT

public:
    explicit ScaledLabel(QWidget* parent = nullptr);

    QPixmap pixmap;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
