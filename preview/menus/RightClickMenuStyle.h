#pragma once

#include <QProxyStyle>

// The preview window's own style: "Fusion", except that a menu's panel is a
// rounded rectangle (radius 8) with a soft four-pass edge and no panel
// frame width.
class RightClickMenuStyle : public QProxyStyle {
    Q_OBJECT

public:
    RightClickMenuStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
