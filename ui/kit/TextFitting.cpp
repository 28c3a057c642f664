/*
 * Measures text off screen and fits either the widget to the text or the font to the widget. Both
 * label functions share two measuring helpers, one for plain text and one for HTML, which try the
 * unwrapped text first and wrap it only when it is too wide. The helpers know nothing of margins:
 * callers take them off the available width beforehand or compare with the contents rectangle.
 */
#include "ui/kit/TextFitting.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVariant>
#include <QWidget>

namespace {

// Size of the text without margins; `wrapped` is set when the unwrapped text was wider than the
// room.
struct TextBox {
    int width = 0;
    int height = 0;
    bool wrapped = false;
};

TextBox measurePlain(const QString& text, const QFont& font, int available) {
    const QFontMetrics metrics(font);
    TextBox box{metrics.horizontalAdvance(text), metrics.height(), false};
    if (box.width <= available) {
        return box;
    }
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    // Breaks fall between words only, so a single word wider than `available` stays whole.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    double widest = 0;
    double heights = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line is broken when its width is set, so this must come before its height and
        // natural width are read.
        line.setLineWidth(available);
        line.setPosition(QPointF(0, y));
        y += line.height();
        heights += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Rounding up plus 2 pixels leaves slack, so the label does not break the lines differently at
    // this width: 118.3 gives 121.
    return {static_cast<int>(std::ceil(widest)) + 2, static_cast<int>(std::ceil(heights)), true};
}

TextBox measureRich(const QString& html, const QFont& font, int available) {
    QTextDocument document;
    document.setDefaultFont(font);
    // The document's default margin would otherwise be counted as part of the text.
    document.setDocumentMargin(0);
    document.setHtml(html);
    // No text width is set yet, so lines end only where the HTML ends them.
    TextBox box{static_cast<int>(std::ceil(document.size().width())),
                static_cast<int>(std::ceil(document.size().height())), false};
    if (box.width <= available) {
        return box;
    }
    document.setTextWidth(available);
    // Once a text width is set, the document's size reports that width, so the widest line is
    // searched for instead.
    double widest = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout != nullptr && i < layout->lineCount(); ++i) {
            widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
        }
    }
    return {static_cast<int>(std::ceil(widest)) + 2,
            static_cast<int>(std::ceil(document.size().height())), true};
}

}  // namespace

void fitLabelToText(QWidget* label, int maximumWidth, int maximumHeight, bool richText) {
    // Going through the property serves widgets other than QLabel; one without a "text" property
    // yields an empty string and is left alone.
    const QString text = label->property("text").toString();
    if (text.isEmpty()) {
        return;
    }
    if (maximumWidth <= 0) {
        maximumWidth = 10000;
    }
    if (maximumHeight <= 0) {
        maximumHeight = 10000;
    }
    const QMargins margins = label->contentsMargins();
    const int horizontal = margins.left() + margins.right();
    const int vertical = margins.top() + margins.bottom();
    // Margins come off before measuring and are added back below. With a maximum of 200 and
    // margins of 10 + 10, text gets 180; a one-line text of 150 makes the label 170 wide. The
    // lower bound of 1 covers margins larger than the maximum.
    const int available = std::max(maximumWidth - horizontal, 1);
    const TextBox box = richText ? measureRich(text, label->font(), available)
                                 : measurePlain(text, label->font(), available);
    const int width = std::clamp(horizontal + box.width, 1, std::max(maximumWidth, 1));
    const int height = std::clamp(box.height + vertical, 1, std::max(maximumHeight, 1));
    if (auto* qlabel = qobject_cast<QLabel*>(label)) {
        // Also set when false, which clears the wrapping left by an earlier, longer text.
        qlabel->setWordWrap(box.wrapped);
        qlabel->setAlignment(Qt::AlignCenter);
    }
    label->resize(width, height);
}

// With a text width of 60, margins of 4 + 4 and extraWidth 20 the widget becomes 88 wide; no
// maximum applies.
void fitWidgetWidthToText(QWidget* widget, int extraWidth) {
    const QString text = widget->property("text").toString();
    if (text.isEmpty()) {
        return;
    }
    const QMargins margins = widget->contentsMargins();
    const int width = QFontMetrics(widget->font()).boundingRect(text).width() + margins.left() +
                      margins.right() + extraWidth;
    widget->resize(width, widget->height());
}

void shrinkFontToFit(QLabel* label, int minimumPixelSize) {
    if (label == nullptr || label->text().isEmpty()) {
        return;
    }
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    const QRect room = label->contentsRect();
    const auto fits = [&](const QFont& font) {
        // Without word wrap the huge width keeps the text unwrapped, so an overflow shows up as a
        // box wider than the room.
        const int available = label->wordWrap() ? room.width() : 100000;
        const TextBox box =
            rich ? measureRich(text, font, available) : measurePlain(text, font, available);
        return box.width <= room.width() + 1 && box.height <= room.height() + 1;
    };
    // Each call starts again from the label's own look (a shorter text in
    // another language gets the full size back).
    constexpr char kBaseStyle[] = "ozraShrinkBaseStyle";
    constexpr char kBaseFont[] = "ozraShrinkBaseFont";
    // Saved on the first call only. A style sheet or font given to the label later is overwritten
    // by the saved ones at the next call.
    if (!label->property(kBaseStyle).isValid()) {
        // Polishing applies the style sheet's font, so the font saved below is the one really in
        // use.
        label->ensurePolished();
        label->setProperty(kBaseStyle, label->styleSheet());
        label->setProperty(kBaseFont, label->font());
    }
    label->setStyleSheet(label->property(kBaseStyle).toString());
    label->setFont(label->property(kBaseFont).value<QFont>());
    label->ensurePolished();
    QFont font = label->font();
    if (fits(font)) {
        return;
    }
    // pixelSize() is -1 for a font sized in points; QFontInfo then gives the real pixel size.
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // Works on a copy of the font, leaving the label untouched meanwhile. From 20 with a minimum
    // of 16 it tries 19, 18, 17 and 16, and keeps 16 even if the text still does not fit.
    while (pixels > minimumPixelSize) {
        --pixels;
        font.setPixelSize(pixels);
        if (fits(font)) {
            break;
        }
    }
    QString style = label->styleSheet();
    // A font size in the style sheet would win over setFont. "color:red; font-size:20px;" keeps
    // only its colour.
    style.remove(QRegularExpression(QStringLiteral("font-size\\s*:\\s*[^;]*;?")));
    label->setStyleSheet(style);
    label->setFont(font);
}
