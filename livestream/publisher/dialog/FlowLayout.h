#pragma once

#include <QtCore/QList>
#include <QtWidgets/QLayout>

// A layout that places its items left to right and wraps them onto new
// lines, for the push dialog's preset chips. Items keep their size hints;
// an item wider than the rectangle sits alone on its line. Private to the
// push settings dialog.
//
// Threads: GUI thread only.
namespace livestream {

class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing);
    ~FlowLayout() override;
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Lays the items out in `rect` (only measures with `testOnly`); the
    // height used.
    int doLayout(const QRect& rect, bool testOnly) const;

private:
    QList<QLayoutItem*> items_;
    int horizontalSpacing_;
    int verticalSpacing_;
};

}  // namespace livestream
