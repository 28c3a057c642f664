/*
 * Draws the preview's menus as a rounded panel and leaves every other primitive and metric to
 * Fusion, which the proxy style owns as its base.
 */
#include "preview/menus/RightClickMenuStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

RightClickMenuStyle::RightClickMenuStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
}

void RightClickMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const {
    // Only the menu panel is drawn here; skipping the base call for it keeps Fusion's square panel
    // out of the rounded corners.
    if (element != PE_PanelMenu) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QBrush brush = option->palette.brush(QPalette::Window);
    painter->setBrush(brush);
    QPainterPath panel;
    panel.addRoundedRect(option->rect, 8, 8);
    // The four strokes step inward a pixel at a time with alpha 60, 45, 30 and 15, so the
    // outermost is the darkest.
    int alpha = 60;
    for (int i = 0; i < 4; ++i) {
        QPen edge(QColor(0, 0, 0, alpha), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(edge);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(option->rect.adjusted(i, i, -i, -i), 8, 8);
        alpha -= 15;
    }
    painter->setPen(Qt::NoPen);
    painter->fillPath(panel, brush);
    painter->restore();
}

int RightClickMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                     const QWidget* widget) const {
    // A zero width leaves no strip between the panel's edge and the rows.
    if (metric == PM_MenuPanelWidth) {
        return 0;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
