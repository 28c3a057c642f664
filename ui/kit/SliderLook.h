#pragma once

#include <QString>
#include <Qt>

class QAbstractSlider;

// The style sheets of the program's horizontal sliders colour the filled
// part ("sub-page", from the minimum to the handle) and the rest
// ("add-page"). Qt's style sheets draw the sub-page from the groove's left
// end to the handle whatever the layout direction, while a right-to-left
// slider has its minimum at the right end: there the filled part would run
// from the handle to the maximum (0 % would show a full bar).

// `style` as written for a left-to-right slider, turned for `direction`:
// in right-to-left the sub-page and add-page rules exchange places, so the
// colour of the filled part runs from the right end to the handle.
QString sliderStyleForDirection(const QString& style, Qt::LayoutDirection direction);

// Gives `slider` `style` (written for left to right) in its current layout
// direction, and again whenever that direction changes (a language switch).
// GUI thread.
void applyDirectionalSliderStyle(QAbstractSlider* slider, const QString& style);

// Whether a drag to the right raises the value of horizontal `slider`: not
// when its minimum is at the right (right to left, or inverted appearance,
// but not both).
bool dragRightRaises(const QAbstractSlider* slider);
