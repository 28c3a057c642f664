#include "preview/menus/PopupMenus.h"

#include <QMenu>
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
    QObject::connect(row, &MyMenuItemWidget::clicked, window, [menu, action = std::move(action)] {
        menu->close();
        action();
    });
    menu->addAction(widgetAction);
    return widgetAction;
}
