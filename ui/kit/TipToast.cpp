/*
 * Builds the window, its label and its countdown in the constructor, so each instance serves one
 * message.
 */
#include "ui/kit/TipToast.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TipToast::TipToast(const QString& text, bool success, QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Leaves only the label's tinted, rounded box visible.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* label = new QLabel(text, this);
    label->setStyleSheet(
        success
            ? QStringLiteral(
                  "background-color: rgba(0, 255, 0, 180); padding: 10px; border-radius: 5px;")
            : QStringLiteral(
                  "background-color: rgba(255, 0, 0, 180); padding: 10px; border-radius: 5px;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    // With `this` as context the callback is dropped if a parent deletes the toast earlier.
    QTimer::singleShot(1000, this, [this] {
        close();
        // close() merely hides the window here; the object is freed later, from the event loop.
        deleteLater();
    });
}
