/*
 * Draws one language row at fixed positions and reports presses on it; the row never marks itself,
 * but waits for its owner to call setMarked. The row's look is worked out in one place from the
 * mark's checked state and the hover flag, so whatever changes either of them calls updateRowStyle
 * afterwards. The static flag functions form a chain from code to file path to cached picture to
 * label, and the settings page uses the last step for its selection box too.
 */
#include "ui/settings/LanguageItemWidget.h"

#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "ui/settings/SelectionIndicator.h"

LanguageItemWidget::LanguageItemWidget(int index, const QString& nativeName,
                                       const QString& sourceName, const QString& flagCode,
                                       QWidget* parent)
    : QFrame(parent),
      index_(index),
      flagLabel_(new QLabel(this)),
      nameLabel_(new QLabel(nativeName, this)),
      translatedLabel_(new QLabel(sourceName, this)),
      mark_(new SelectionIndicator(this)) {
    setObjectName(QStringLiteral("LanguageItemWidget"));
    setFixedSize(178, 38);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    // Positions are set by hand inside 178 x 38: the texts start at 39 and end at 147, before the
    // mark at 154.
    flagLabel_->setGeometry(11, 10, 18, 18);
    flagLabel_->setAlignment(Qt::AlignCenter);
    flagLabel_->setStyleSheet(QStringLiteral("QLabel {  background: transparent;  border: none;}"));
    applyFlagIcon(flagLabel_, flagCode, true);
    nameLabel_->setGeometry(39, 5, 108, 16);
    nameLabel_->setTextFormat(Qt::PlainText);
    nameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameLabel_->setStyleSheet(
        QStringLiteral("QLabel {  background: transparent;  border: none;  color: #202027;  "
                       "font-size: 11px;  font-weight: 600;}"));
    translatedLabel_->setGeometry(39, 21, 108, 13);
    translatedLabel_->setTextFormat(Qt::PlainText);
    translatedLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    translatedLabel_->setStyleSheet(
        QStringLiteral("QLabel {  background: transparent;  border: none;  color: #858592;  "
                       "font-size: 10px;  font-weight: 400;}"));
    mark_->move(154, 11);
    mark_->setFixedSize(16, 16);
    // Lets a press on the mark go to the row, so the whole row reacts to it.
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // look_ starts as None, which no real look equals, so this first call does set a style sheet.
    updateRowStyle();
}

// The code is lowered first, so "DE" and "de" find the same file. When several formats exist, the
// earlier extension in the list wins.
QString LanguageItemWidget::findFlagIconPath(const QString& flagCode) {
    const QString base = QStringLiteral(":/images/flags/%1").arg(flagCode.toLower());
    for (const char* extension : {".png", ".svg", ".jpg", ".jpeg"}) {
        const QString path = base + QLatin1String(extension);
        if (QFile::exists(path)) {
            return path;
        }
    }
    return {};
}

QPixmap LanguageItemWidget::flagPicture(const QString& flagCode) {
    // The pictures are drawings: each is drawn once, at the size it is shown
    // (18 x 18 with its aspect ratio kept, as scaling the full-size picture
    // gives), and kept (as an image, which needs no window system) for the
    // selection box and any later list.
    static QHash<QString, QImage> drawn;
    // Failures are kept as well: a null image is stored for a code without a usable file, so the
    // search is not repeated. The cache has no lock and belongs to the GUI thread.
    auto found = drawn.constFind(flagCode);
    if (found == drawn.constEnd()) {
        const QString path = findFlagIconPath(flagCode);
        QImage flag;
        if (!path.isEmpty()) {
            QImageReader reader(path);
            const QSize full = reader.size();
            if (full.isValid() && !full.isEmpty()) {
                // Lets the reader produce the small size directly: a 90 x 60 picture comes out as
                // 18 x 12.
                reader.setScaledSize(full.scaled(18, 18, Qt::KeepAspectRatio));
                flag = reader.read();
            }
            if (flag.isNull()) {
                // A format that cannot be read at a chosen size.
                flag = QImage(path);
                if (!flag.isNull()) {
                    flag = flag.scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                }
            }
        }
        found = drawn.insert(flagCode, flag);
    }
    return found->isNull() ? QPixmap() : QPixmap::fromImage(*found);
}

// `styleFallback` replaces the label's whole style sheet. The rows ask for that; the selection box
// passes false and keeps its own.
void LanguageItemWidget::applyFlagIcon(QLabel* label, const QString& flagCode, bool styleFallback) {
    const QPixmap flag = flagPicture(flagCode);
    if (!flag.isNull()) {
        label->setPixmap(flag);
        label->setText(QString());
        return;
    }
    label->setPixmap(QPixmap());
    label->setText(QStringLiteral("🌐"));
    if (styleFallback) {
        label->setStyleSheet(
            QStringLiteral("QLabel {  background: transparent;  border: none;  font-size: 14px;}"));
    }
}

void LanguageItemWidget::retranslateName(const QString& translatedName) {
    translatedLabel_->setText(translatedName);
    // The whole name up to the selection mark: a long one in a smaller
    // size (down to 8 pixels), never cut.
    constexpr int kRoom = 113;
    int pixels = 10;
    QFont font = translatedLabel_->font();
    // Tries 10 and then 9 pixels, and takes 8 without measuring. A name 120 wide at 10 and 108 at
    // 9 stays at 9, since 108 fits into 113.
    for (; pixels > 8; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(translatedName) <= kRoom) {
            break;
        }
    }
    // Tall scripts (Myanmar) need more than the 13 pixels of Latin ones.
    translatedLabel_->resize(kRoom, 16);
    translatedLabel_->setStyleSheet(
        QStringLiteral("QLabel {  background: transparent;  border: none;  color: #858592;  "
                       "font-size: %1px;  font-weight: 400;}")
            .arg(pixels));
}

// The mark has to change first, because updateRowStyle reads the checked state from it.
void LanguageItemWidget::setMarked(bool checked) {
    mark_->setChecked(checked);
    updateRowStyle();
}

// Checked wins over hovered, so moving the pointer over the current language changes its mark but
// not the row's background.
void LanguageItemWidget::updateRowStyle() {
    // A style sheet change re-polishes the row: set it only when the look
    // changes.
    const RowLook look = mark_->isChecked() ? RowLook::Checked
                         : hovered_         ? RowLook::Hovered
                                            : RowLook::Plain;
    if (look == look_) {
        return;
    }
    look_ = look;
    switch (look) {
        case RowLook::Checked:
            setStyleSheet(
                QStringLiteral("QFrame#LanguageItemWidget {  background: #F5F0FF;  "
                               "border: 1px solid #E1D3FF;  border-radius: 5px;}"));
            break;
        case RowLook::Hovered:
            setStyleSheet(
                QStringLiteral("QFrame#LanguageItemWidget {  background: #FAF7FF;  "
                               "border: 1px solid #EFE6FF;  border-radius: 5px;}"));
            break;
        case RowLook::Plain:
        // None is never computed above; it is listed to cover the whole enum.
        case RowLook::None:
            setStyleSheet(
                QStringLiteral("QFrame#LanguageItemWidget {  background: transparent;  "
                               "border: 1px solid transparent;  border-radius: 5px;}"));
            break;
    }
}

// Reports the press itself, without waiting for the release. Other buttons go straight to the base
// class.
void LanguageItemWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked(index_);
    }
    QFrame::mousePressEvent(event);
}

// The flag is set before updateRowStyle, which reads it; leaveEvent keeps the same order.
void LanguageItemWidget::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    mark_->setHover(true);
    updateRowStyle();
    QFrame::enterEvent(event);
}

void LanguageItemWidget::leaveEvent(QEvent* event) {
    hovered_ = false;
    mark_->setHover(false);
    updateRowStyle();
    QFrame::leaveEvent(event);
}
