#pragma once

#include <QPixmap>
#include <QPushButton>

// A frameless button that paints `pixmap` inside a circle of `diameter`
// pixels, and nothing at all while hasPixmap is false. The owner fills the
// members and repaints. GUI thread.
class roundbutton : public QPushButton {
    Q_OBJECT

public:
    explicit roundbutton(QWidget* parent = nullptr);

    QPixmap pixmap;
    int diameter = 0;
    bool hasPixmap = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};
