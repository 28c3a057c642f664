#pragma once

#include <QLabel>

// A word-wrapping label whose text is painted white with a 1-pixel black
// outline, each "\n"-separated line centred, the block centred vertically.
// GUI thread.
class OutlinedLabel : public QLabel {
    Q_OBJECT

public:
    explicit OutlinedLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
