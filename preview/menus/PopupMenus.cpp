#include "preview/menus/PopupMenus.h"

#include <QMenu>
#include <QMetaObject>
#include <QWidgetAction>

#include "preview/menus/MyMenuItemWidget.h"

QMenu* newAutoDeleteMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    return menu;
}

QWidgetAction* addContextMenuRow(QMenu* menu, const QString& text, const QIcon& icon, int rowWidth,
                                 QWidget* window, std::function<void()> action) {
    auto* widgetAction = new QWidgetAction(menu);
    auto* row = new MyMenuItemWidget(text, icon, rowWidth, menu);
    widgetAction->setDefaultWidget(row);
    // The click arrives inside the row's own mouse handling, and closing
    // the menu schedules its deletion (with the row): an action opening a
    // dialog runs a nested event loop, which would delete the row under its
    // own handler. The action therefore runs once the click has been
    // handled, from the event loop, and only while `window` exists.
    QObject::connect(row, &MyMenuItemWidget::clicked, window,
                     [menu, window, action = std::move(action)] {
                         menu->close();
                         QMetaObject::invokeMethod(window, action, Qt::QueuedConnection);
                     });
    menu->addAction(widgetAction);
    return widgetAction;
}
