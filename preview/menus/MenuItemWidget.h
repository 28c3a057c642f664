#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;

// One row of the resolution popup: a 16 px icon box, the tier's text (30 px
// wide) and an end label; red text on grey while hovered. Every mouse press,
// whatever the button, emits clicked().
//
// Threads: GUI thread only.
class MenuItemWidget : public QWidget {
    Q_OBJECT

public:
    MenuItemWidget(const QString& text, const QIcon& icon, QWidget* parent = nullptr);
    ~MenuItemWidget() override;

    const QString& text() const { return text_; }
    QLabel* textLabel() const { return textLabel_; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString text_;
    QLabel* iconLabel_ = nullptr;  // children
    QLabel* textLabel_ = nullptr;
    QLabel* endLabel_ = nullptr;
};

// The hover look of a resolution row.
void applyMenuRowHover(MenuItemWidget* row, bool hovered);
