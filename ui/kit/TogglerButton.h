#pragma once

#include <QWidget>

class QPropertyAnimation;

// An animated on/off switch: a rounded track from grey ("#c3c3c3", off) to
// green ("#00e676", on) with a white knob; `progress` (0..1) follows the state
// in 300 ms. A press flips it and emits toggled(on), then the hub's
// udtOnOffVcamLabelSig(on); setOn() emits only toggled. GUI thread.
class TogglerButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double progress READ progressValue WRITE setProgress)

public:
    explicit TogglerButton(QWidget* parent = nullptr);

    void setOn(bool state);
    bool isOn() const { return on; }
    void setProgress(double p);
    double progressValue() const { return progress; }
    QSize sizeHint() const override;

signals:
    void toggled(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(bool state);

    bool on = false;
    double progress = 0.0;
    QPropertyAnimation* animation;
};
