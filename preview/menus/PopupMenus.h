#pragma once

#include <functional>

#include <QIcon>
#include <QString>

class QMenu;
class QWidget;
class QWidgetAction;

// The preview window's popup menus are built afresh on every opening and
// free themselves after they hide; their rows are widgets placed through
// widget actions. GUI thread only.

// A QMenu child of `parent` whose aboutToHide deletes it later.
QMenu* newAutoDeleteMenu(QWidget* parent);

// Adds a right-click row (MyMenuItemWidget of `rowWidth`) to `menu`; a click
// closes the menu and then runs `action` from the event loop, after the
// click's handling has returned, with `window` as the context (no run after
// the window is gone).
QWidgetAction* addContextMenuRow(QMenu* menu, const QString& text, const QIcon& icon, int rowWidth,
                                 QWidget* window, std::function<void()> action);
