#pragma once

#include <functional>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// What the account tests share: the application object, bounded waits that
// keep the event loop turning, pictures and files, and a record of the log
// lines the code writes.
namespace account::testing {

// The one application of the test program (offscreen).
void testApp();
// Runs the event loop until `condition` holds or `boundMs` passes.
bool waitUntil(const std::function<bool()>& condition, int boundMs = 15000);

QImage picture(int width, int height, Qt::GlobalColor colour);
QByteArray encoded(const QImage& image, const char* format);
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Records every log line (any thread) while it exists; they still reach the
// previous handler.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    QStringList lines() const;
    // Whether any line holds `text`.
    bool contains(const QString& text) const;
};

}  // namespace account::testing
