#pragma once

#include <QString>
#include <QWidget>

// A self-closing note: a green (success) or red label in a frameless
// stays-on-top tool window that closes and deletes itself 1000 ms after
// construction. The caller centres and shows it. GUI thread.
class TipToast : public QWidget {
    Q_OBJECT

public:
    TipToast(const QString& text, bool success, QWidget* parent = nullptr);
};
