#pragma once

#include <QWidget>

// The round selection mark of a language row: an empty ring, purple when
// hovered, or a filled purple dot in a ring when checked. GUI thread.
class SelectionIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
    Q_PROPERTY(bool hover READ isHover WRITE setHover)

public:
    explicit SelectionIndicator(QWidget* parent = nullptr);

    // Each stores the value and repaints, only when it differs.
    void setChecked(bool value);
    void setHover(bool value);
    bool isChecked() const { return checked; }
    bool isHover() const { return hover; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool checked = false;
    bool hover = false;
};
