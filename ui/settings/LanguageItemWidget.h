#pragma once

#include <QFrame>
#include <QPixmap>

class QLabel;
class SelectionIndicator;

// One row of the language list: flag, the language's own name, its name in
// the interface language and a selection mark. A left press emits
// clicked(index). GUI thread.
class LanguageItemWidget : public QFrame {
    Q_OBJECT

public:
    LanguageItemWidget(int index, const QString& nativeName, const QString& sourceName,
                       const QString& flagCode, QWidget* parent = nullptr);

    int index() const { return index_; }
    // The row's second line: its source name in the installed language.
    void retranslateName(const QString& translatedName);
    void setMarked(bool checked);
    SelectionIndicator* mark() const { return mark_; }
    QLabel* flagLabel() const { return flagLabel_; }
    QLabel* translatedNameLabel() const { return translatedLabel_; }

    // ":/images/flags/<code>" with the first existing extension of .png, .svg,
    // .jpg, .jpeg; empty when none exists.
    static QString findFlagIconPath(const QString& flagCode);
    // The flag drawn at 18 x 18 (aspect ratio kept); null when there is none
    // or it cannot be loaded.
    static QPixmap flagPicture(const QString& flagCode);
    // Shows the flag at 18 x 18, or the globe "🌐" when it cannot be loaded
    // (with the 14 px style when `styleFallback`).
    static void applyFlagIcon(QLabel* label, const QString& flagCode, bool styleFallback);

signals:
    void clicked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateRowStyle();

    enum class RowLook { None, Plain, Hovered, Checked };

    int index_;
    bool hovered_ = false;
    RowLook look_ = RowLook::None;
    QLabel* flagLabel_;
    QLabel* nameLabel_;
    QLabel* translatedLabel_;
    SelectionIndicator* mark_;
};
