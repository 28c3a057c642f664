#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkReply;

namespace shell {

// What a reply of the account service or the web site may hold: a JSON
// answer at most 1 MiB, a picture at most 10 MiB.
enum class ReplyKind { Json, Picture };

// The one bound on the bodies the program reads from the account service
// and the web site. Put on a reply right after it was sent, it reads the
// body as it arrives into memory of its own (Qt keeps no more than a small
// read buffer) and aborts the transfer as soon as the announced length or
// the bytes received pass the cap of the reply's kind: the reply then ends
// with OperationCanceledError, one log line names what was abandoned, and
// the reader's failure path runs, so the program keeps what it had.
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

    static qint64 capOf(ReplyKind kind);

    // Caps `reply` (before its first bytes were read). `what` names the
    // reply in the log line.
    static void attach(QNetworkReply* reply, ReplyKind kind, const QString& what);
    static void attach(QNetworkReply* reply, qint64 capBytes, const QString& what);

    // The whole body of a finished reply (at most its cap); nothing when
    // the reply failed or passed its cap. A reply without a cap is read up
    // to the JSON cap, and a longer one gives nothing.
    static std::optional<QByteArray> finishedBody(QNetworkReply* reply);
    // The same, also for a reply that ended with an error (an HTTP error's
    // own body); nothing only when it passed its cap.
    static std::optional<QByteArray> anyBody(QNetworkReply* reply);
    // Whether the reply was abandoned for passing its cap.
    static bool passedCap(const QNetworkReply* reply);
    // The reply's failure for a log line: the cap when it was passed,
    // otherwise the network error text.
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
