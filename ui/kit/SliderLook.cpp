/*
 * Keeps the left-to-right style in a dynamic property of the slider and derives the sheet actually
 * set from it. The first call and later direction changes both go through apply(), which starts
 * from the stored style and not from the current sheet, so repeated changes do not pile up.
 */
#include "ui/kit/SliderLook.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QPointer>

namespace {

// Its presence also marks a slider that already has a follower.
const char kStyleProperty[] = "ozraLeftToRightSliderStyle";

// Sets the slider's style again on each change of its layout direction.
class DirectionFollower : public QObject {
public:
    explicit DirectionFollower(QAbstractSlider* slider) : QObject(slider), slider_(slider) {
        slider->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == slider_ && event->type() == QEvent::LayoutDirectionChange) {
            apply(slider_);
        }
        return QObject::eventFilter(watched, event);
    }

public:
    static void apply(QAbstractSlider* slider) {
        const QString style = sliderStyleForDirection(slider->property(kStyleProperty).toString(),
                                                      slider->layoutDirection());
        // Setting a style sheet makes Qt polish the slider again, so an equal one is skipped.
        if (slider->styleSheet() != style) {
            slider->setStyleSheet(style);
        }
    }

private:
    QPointer<QAbstractSlider> slider_;
};

}  // namespace

QString sliderStyleForDirection(const QString& style, Qt::LayoutDirection direction) {
    if (direction != Qt::RightToLeft) {
        return style;
    }
    QString turned = style;
    // A direct exchange would merge both names, so a marker holds one of them. "sub-page A,
    // add-page B" becomes "marker A, add-page B", then "marker A, sub-page B", then "add-page A,
    // sub-page B".
    const QString marker = QStringLiteral("\x01page");
    turned.replace(QLatin1String("sub-page"), marker);
    turned.replace(QLatin1String("add-page"), QLatin1String("sub-page"));
    turned.replace(marker, QLatin1String("add-page"));
    return turned;
}

void applyDirectionalSliderStyle(QAbstractSlider* slider, const QString& style) {
    if (slider == nullptr) {
        return;
    }
    // Must be read before setProperty, which makes the property valid; otherwise no follower would
    // ever be created.
    const bool following = slider->property(kStyleProperty).isValid();
    slider->setProperty(kStyleProperty, style);
    if (!following) {
        // The slider owns the follower as its parent, so both go together.
        new DirectionFollower(slider);
    }
    DirectionFollower::apply(slider);
}

bool dragRightRaises(const QAbstractSlider* slider) {
    return slider->invertedAppearance() == (slider->layoutDirection() == Qt::RightToLeft);
}
