#pragma once

#include <QPixmap>
#include <QPushButton>

// A small flat button painted as a white rounded square with a 16 x 16
// picture in its centre. GUI thread.
class UniversalImageButton : public QPushButton {
public:
    explicit UniversalImageButton(QWidget* parent = nullptr);

    void setImage(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image;
};
