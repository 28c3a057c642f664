#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QFrame;
class QLabel;
class QMouseEvent;
class QWidget;

// The look and drag behaviour shared by the small frameless cards (notice,
// close-cast question, exit dialog, working-mode popup): a translucent window
// whose visible card is inset by 10 pixels, a lavender-to-white gradient, a
// 30-pixel title band, a divider line and gradient buttons.
namespace cardlook {

// Style sheets of the card parts (Qt style sheet text).
extern const char kCard[];             // the card: gradient, border, radius
extern const char kTitle[];            // the 14 px title band
extern const char kLine[];             // the divider under the title
extern const char kPrimaryButton[];    // purple gradient button
extern const char kSecondaryButton[];  // pale button

// Places the card's common parts in a 250 x 180 window named `windowName`:
// the card "widget" (10, 10, 230 x 160), the title band "titleLabel" and the
// divider "line" under it, the close button "closeBtn" at the top right.
// `titleStyle` styles the title. Also makes the window frameless and
// translucent with `windowFlags`, and gives the card its shadow of `blur`.
void layOutCard(QWidget* window, const char* windowName, Qt::WindowFlags windowFlags, QWidget* card,
                QLabel* title, QFrame* line, QWidget* closeButton, const QString& titleStyle,
                int blur);

// The drag scheme of the cards: a left press remembers the offset and starts
// a drag; a move with the left button held follows the cursor while a drag
// runs; any release ends it.
struct Drag {
    QPoint offset;
    bool dragging = false;

    void press(QWidget* window, QMouseEvent* event);
    void move(QWidget* window, QMouseEvent* event);
    void release();
};

}  // namespace cardlook
