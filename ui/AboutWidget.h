#pragma once

#include <QWidget>

class QLabel;

// The about window. Stand-in: shows the phone-app download picture when
// known. GUI thread.
class AboutWidget : public QWidget {
    Q_OBJECT

public:
    explicit AboutWidget(QWidget* parent = nullptr);

public slots:
    void onUpdateMobileAppQrCode();

private:
    QLabel* qrLabel_ = nullptr;
};
