#pragma once

#include <QSlider>

// The position bar of the local player. While a file is loaded a left click
// or drag moves the handle straight to the pointer; the press pauses a
// running player and the release posts a seek to the pointer's fraction of
// the file's duration (unless an earlier request is still pending) and
// resumes the player when it ran before the press. Otherwise, and for any
// other button, it behaves as a plain QSlider. The seek itself is carried
// out by the player's demultiplexing thread.
//
// Threads: GUI thread only.
namespace localmedia {

class LocalVideoSlider : public QSlider {
    Q_OBJECT

public:
    explicit LocalVideoSlider(QWidget* parent = nullptr);
    ~LocalVideoSlider() override;
    LocalVideoSlider(const LocalVideoSlider&) = delete;
    LocalVideoSlider& operator=(const LocalVideoSlider&) = delete;
    LocalVideoSlider(LocalVideoSlider&&) = delete;
    LocalVideoSlider& operator=(LocalVideoSlider&&) = delete;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pointer's x as a fraction of the width, clamped to 0 .. 1.
    double fractionAt(const QMouseEvent* event) const;
    bool handles(const QMouseEvent* event) const;

    bool wasPaused_ = false;
    int pressValue_ = 0;
    int pressMinimum_ = 0;
    int pressMaximum_ = 0;
};

}  // namespace localmedia
