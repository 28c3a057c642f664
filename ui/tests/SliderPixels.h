#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include <QColor>
#include <QImage>
#include <QSlider>

namespace ui::testing {

// The count of filled (blue) pixels of `slider` as drawn, per third of its
// width from the left.
inline std::array<int, 3> filledThirds(QSlider* slider) {
    const QImage image = slider->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::array<int, 3> thirds{};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 80 && c.green() > 100 && c.green() < 180) {
                ++thirds[static_cast<std::size_t>(std::min(2, x * 3 / image.width()))];
            }
        }
    }
    return thirds;
}

}  // namespace ui::testing
