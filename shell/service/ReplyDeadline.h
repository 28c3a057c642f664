#pragma once

#include <QObject>
#include <QString>

class QNetworkReply;
class QTimer;

namespace shell {

// The whole time a request to the account service or the web site may take,
// from the moment it is sent to its last byte, redirects included. A
// service that answers a byte at a time keeps Qt's transfer time-out (no
// byte for a while) from ever firing; this bound ends such a request all
// the same. Put on a reply right after it was sent; when the time is up
// and the reply still runs, one log line names what was abandoned and how
// much of it had come, the transfer is aborted (the reply ends with
// OperationCanceledError) and the reader's failure path runs, so the
// program keeps what it had.
//
// Threads: the reply's thread; lives as a child of the reply.
class ReplyDeadline : public QObject {
    Q_OBJECT

public:
    // JSON replies and pictures alike.
    static constexpr int kDefaultDeadlineMs = 30000;

    // Bounds `reply` (sent just now) to `deadlineMs` (at least 1); `what`
    // names the reply in the log line. A second call on the same reply, a
    // null or finished reply: nothing.
    static void attach(QNetworkReply* reply, int deadlineMs, const QString& what);
    // Whether the reply was abandoned at its deadline.
    static bool expired(const QNetworkReply* reply);
    // The reply's deadline in milliseconds; 0 when it has none.
    static int deadlineMsOf(const QNetworkReply* reply);

private:
    ReplyDeadline(QNetworkReply* reply, int deadlineMs, QString what);
    static ReplyDeadline* of(const QNetworkReply* reply);
    void expire();

    QNetworkReply* reply_;
    QTimer* timer_;
    const int deadlineMs_;
    const QString what_;
    qint64 received_ = 0;
    bool expired_ = false;
};

}  // namespace shell
