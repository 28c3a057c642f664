#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

// The item popup of a playlist entry while the preview window is
// maximised: six buttons (play or pause, move up, move down, delete, pin to
// the top, pin to the bottom) that reach the playlist panel and the preview
// window through the event hub. The preview window owns it (object name
// "maxVideoListItemMenuWidget"), positions and shows it at the click; each
// button hides it again.
//
// Threads: GUI thread only.
namespace localmedia {

class MaxPlayItemWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 32;
    static constexpr int kMenuWidth = 100;

    explicit MaxPlayItemWidget(QWidget* parent = nullptr);
    ~MaxPlayItemWidget() override;
    MaxPlayItemWidget(const MaxPlayItemWidget&) = delete;
    MaxPlayItemWidget& operator=(const MaxPlayItemWidget&) = delete;
    MaxPlayItemWidget(MaxPlayItemWidget&&) = delete;
    MaxPlayItemWidget& operator=(MaxPlayItemWidget&&) = delete;

    // Prepares the popup for entry `index`: the buttons on the first call,
    // the play button's text (pause while that entry plays) every time.
    void showForItem(int index);

    int entryIndex() const { return entryIndex_; }
    QPushButton* playButton() const { return playButton_; }

public slots:
    void onUpBtnClicked();
    void onDownBtnClicked();
    void onPinUpBtnClicked();
    void onPinDownBtnClicked();
    void onPlayBtnClicked();
    void onDeleteBtnClicked();

private:
    QPushButton* makeButton(const QString& text, int row, void (MaxPlayItemWidget::*slot)());

    bool built_ = false;
    QPushButton* moveUpButton_ = nullptr;  // children, made by the first showForItem
    QPushButton* moveDownButton_ = nullptr;
    QPushButton* pinTopButton_ = nullptr;
    QPushButton* pinBottomButton_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QString buttonStyle_;
    QString panelStyle_;
    int entryIndex_ = -1;
};

}  // namespace localmedia
