#pragma once

#include <QProgressBar>

class QPropertyAnimation;

// A rounded progress bar with a blue gradient fill whose painted value
// (`animatedValue`) glides to each new value in 500 ms; QProgressBar's own
// value is not used. GUI thread.
class CustomProgressBar : public QProgressBar {
    Q_OBJECT
    Q_PROPERTY(int animatedValue READ animatedValue WRITE setAnimatedValue)

public:
    explicit CustomProgressBar(QWidget* parent = nullptr);

    void setAnimatedValue(int v);
    int animatedValue() const { return animatedValue_; }

public slots:
    void setSmoothValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int animatedValue_ = 0;
    QPropertyAnimation* animation;
};
