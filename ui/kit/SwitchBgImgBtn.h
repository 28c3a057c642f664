#pragma once

#include <QPixmap>
#include <QPushButton>

// The small close button of the frameless windows: a black cross, red while
// the pointer is over it. GUI thread.
class SwitchBgImgBtn : public QPushButton {
    Q_OBJECT

public:
    explicit SwitchBgImgBtn(QWidget* parent = nullptr);

    bool showsHoverPicture() const { return hoverShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPixmap hoverPixmap;
    QPixmap normalPixmap;
    bool hoverShown = false;
};
