#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "shell/service/ReplyDeadline.h"

class QNetworkReply;

namespace shell {

// What a reply of the account service or the web site may hold: a JSON
// answer at most 1 MiB, a picture at most 10 MiB.
enum class ReplyKind { Json, Picture };

// The bounds on every reply the program reads from the account service and
// the web site: its body's size and, through ReplyDeadline, its whole time
// (30 s unless the caller gives another). Put on a reply right after it
// was sent, it reads the body as it arrives into memory of its own (Qt
// keeps no more than a small read buffer) and aborts the transfer as soon
// as the announced length or the bytes received pass the cap of the
// reply's kind, or the deadline passes: the reply then ends with
// OperationCanceledError, one log line names what was abandoned, and the
// reader's failure path runs, so the program keeps what it had.
//
//   QNetworkReply* reply = network.get(request);
//   ReplyBodyCap::attach(reply, ReplyKind::Json, QStringLiteral("update check"));
//   ...on finished: body = ReplyBodyCap::finishedBody(reply);
//                   no body: log ReplyBodyCap::replyFailure(reply)
//
// Threads: the reply's thread; lives as a child of the reply.
class ReplyBodyCap : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kJsonCapBytes = 1048576;
    static constexpr qint64 kPictureCapBytes = 10485760;
    // Qt's own buffer of a capped reply between two reads.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    static constexpr int kDefaultDeadlineMs = ReplyDeadline::kDefaultDeadlineMs;

    static qint64 capOf(ReplyKind kind);

    // Caps `reply` (before its first bytes were read) and bounds its whole
    // time to `deadlineMs` (ReplyDeadline). `what` names the reply in the
    // log line.
    static void attach(QNetworkReply* reply, ReplyKind kind, const QString& what,
                       int deadlineMs = kDefaultDeadlineMs);
    static void attach(QNetworkReply* reply, qint64 capBytes, const QString& what,
                       int deadlineMs = kDefaultDeadlineMs);

    // The whole body of a finished reply (at most its cap); nothing when
    // the reply failed, passed its cap or its deadline. A reply without a
    // cap is read up to the JSON cap, and a longer one gives nothing.
    static std::optional<QByteArray> finishedBody(QNetworkReply* reply);
    // The same, also for a reply that ended with an error (an HTTP error's
    // own body); nothing only when it passed its cap or its deadline.
    static std::optional<QByteArray> anyBody(QNetworkReply* reply);
    // Whether the reply was abandoned for passing its cap.
    static bool passedCap(const QNetworkReply* reply);
    // The reply's failure for a log line: the cap or the deadline when it
    // was passed, otherwise the network error text.
    static QString replyFailure(const QNetworkReply* reply);

private:
    ReplyBodyCap(QNetworkReply* reply, qint64 capBytes, QString what);
    static ReplyBodyCap* of(const QNetworkReply* reply);
    void readAvailable();
    void abandon(qint64 seenBytes);

    QNetworkReply* reply_;
    const qint64 cap_;
    const QString what_;
    QByteArray body_;
    bool passed_ = false;
};

}  // namespace shell
