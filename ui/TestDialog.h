#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The confirmation dialog that asks whether to end the current cast.
// Confirm accepts, cancel and close reject. GUI thread.
class TestDialog : public QDialog {
    Q_OBJECT

public:
    explicit TestDialog(QWidget* parent = nullptr);

    // Sets title, question and button texts. localMediaPlaying chooses the
    // question about the playback window instead of the cast.
    void updateConfirmText(bool localMediaPlaying = false);
    QString questionText() const;

private:
    QLabel* titleLabel_ = nullptr;
    QLabel* contentLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};
