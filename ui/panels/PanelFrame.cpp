/*
 * Builds the shared card, title bar and close button into a panel and hands back pointers to the
 * parts the caller goes on to fill. The Qt parent chain from the panel owns them, so the returned
 * pointers are valid only while the panel lives.
 */
#include "ui/panels/PanelFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/SwitchBgImgBtn.h"

PanelFrame buildPanelFrame(QWidget* panel, const QString& cardStyle, QMargins contentMargins,
                           const char* titleBarName, const QString& titleStyle) {
    // The panel must not have a layout yet, since Qt refuses to install a second one.
    auto* outer = new QVBoxLayout(panel);
    outer->setObjectName(QStringLiteral("outerLayout"));
    outer->setSpacing(0);
    // UserInfoWidget::fitPanelWidth counts these side margins as 28 pixels; change both together.
    outer->setContentsMargins(14, 14, 14, 14);
    PanelFrame frame{};
    frame.card = new QWidget(panel);
    frame.card->setObjectName(QStringLiteral("widget"));
    frame.card->setStyleSheet(cardStyle);
    outer->addWidget(frame.card);
    frame.content = new QVBoxLayout(frame.card);
    frame.content->setObjectName(QStringLiteral("contentLayout"));
    frame.content->setSpacing(0);
    frame.content->setContentsMargins(contentMargins);

    auto* titleBar = new QWidget(frame.card);
    titleBar->setObjectName(QLatin1String(titleBarName));
    titleBar->setFixedHeight(30);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setObjectName(QStringLiteral("titleLayout"));
    titleLayout->setSpacing(8);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    frame.title = new QLabel(titleBar);
    frame.title->setObjectName(QStringLiteral("titleLabel"));
    frame.title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    frame.title->setStyleSheet(titleStyle);
    frame.close = new SwitchBgImgBtn(titleBar);
    frame.close->setObjectName(QStringLiteral("closeBtn"));
    frame.close->setFixedSize(24, 24);
    titleLayout->addWidget(frame.title);
    // The stretch takes the spare width and so keeps the close button at the far end.
    titleLayout->addStretch(1);
    titleLayout->addWidget(frame.close);
    frame.content->addWidget(titleBar);
    frame.content->addSpacing(10);
    return frame;
}
