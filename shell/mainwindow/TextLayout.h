#pragma once

class QString;
class QWidget;

namespace shell {

// Text layout of the main window's page. GUI thread.

// Resizes a widget to its "text" property: width = extraWidth + the text's
// width + the left and right contents margins + 3; height = extraHeight +
// the text's height + the top and bottom margins when `fitHeight`, else
// unchanged. A widget whose "wordWrap" property is true is measured wrapped
// into its own width (10000 when that is below 1) and a height of 10000;
// any other on one line. A null widget, one without a text property, or an
// empty text: nothing.
void fitWidgetToText(QWidget* widget, int extraWidth, int extraHeight, bool fitHeight);

// Rich text showing "caption: value" with the caption emphasised: split
// after the first full-width colon "：", else after the first ":"; a text
// without either comes back unchanged.
QString formatCaptionValue(const QString& text);

}  // namespace shell
