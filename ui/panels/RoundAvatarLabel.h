#pragma once

#include <QLabel>

// The account panel's avatar label; it shows the round picture the panel
// prepares (makeRoundPixmap). GUI thread.
class RoundAvatarLabel : public QLabel {
    Q_OBJECT

public:
    explicit RoundAvatarLabel(QWidget* parent = nullptr);
};
