/*
 * Measures a widget's text to size the widget, and turns a caption with its value into two styled
 * spans.
 */
#include "shell/mainwindow/TextLayout.h"

#include <QFontMetrics>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace shell {

void fitWidgetToText(QWidget* widget, int extraWidth, int extraHeight, bool fitHeight) {
    if (widget == nullptr) {
        return;
    }
    // Going through the property lets labels and buttons share this code without a cast.
    const QVariant textProperty = widget->property("text");
    if (!textProperty.isValid()) {
        return;
    }
    const QString text = textProperty.toString();
    if (text.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(widget->font());
    QRect bounds;
    if (widget->property("wordWrap").toBool()) {
        const int boxWidth = widget->width() < 1 ? 10000 : widget->width();
        bounds = metrics.boundingRect(QRect(0, 0, boxWidth, 10000), Qt::TextWordWrap, text);
    } else {
        bounds = metrics.boundingRect(text);
    }
    const QMargins margins = widget->contentsMargins();
    // With extraWidth 20, text 60 wide and no margins, the width is 83.
    const int width = extraWidth + bounds.width() + margins.left() + margins.right() + 3;
    const int height = fitHeight ? extraHeight + bounds.height() + margins.top() + margins.bottom()
                                 : widget->height();
    widget->resize(width, height);
}

QString formatCaptionValue(const QString& text) {
    qsizetype colon = text.indexOf(QChar(0xFF1A));  // "："
    if (colon < 0) {
        colon = text.indexOf(QLatin1Char(':'));
    }
    if (colon < 0) {
        return text;
    }
    // The colon stays with the caption. Escaping keeps characters such as < from being read as
    // markup, and passing both parts to one arg call keeps a "%2" inside the caption from being
    // replaced.
    return QStringLiteral(
               "<span style='font-weight:700; color:#111111;'>%1</span><span "
               "style='color:#666666;'>%2</span>")
        .arg(text.left(colon + 1).toHtmlEscaped(), text.mid(colon + 1).toHtmlEscaped());
}

}  // namespace shell
