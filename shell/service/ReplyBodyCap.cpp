/*
 * Collects a reply's body in memory while holding it to a byte limit. attach() hangs a cap on the
 * reply as a child object and starts the deadline; the cap then reads data as it arrives and
 * abandons the reply once the limit is passed. When the reply is done, the caller takes the body
 * with finishedBody() or anyBody(), or the reason for its absence from replyFailure().
 */
#include "shell/service/ReplyBodyCap.h"

#include <algorithm>
#include <utility>

#include <QDebug>
#include <QNetworkReply>

namespace shell {

qint64 ReplyBodyCap::capOf(ReplyKind kind) {
    return kind == ReplyKind::Picture ? kPictureCapBytes : kJsonCapBytes;
}

void ReplyBodyCap::attach(QNetworkReply* reply, ReplyKind kind, const QString& what,
                          int deadlineMs) {
    attach(reply, capOf(kind), what, deadlineMs);
}

void ReplyBodyCap::attach(QNetworkReply* reply, qint64 capBytes, const QString& what,
                          int deadlineMs) {
    // A second attach is ignored, so the first limit and deadline stay in force.
    if (reply == nullptr || of(reply) != nullptr) {
        return;
    }
    // Not a leak: the reply is the parent and deletes the cap with itself.
    new ReplyBodyCap(reply, capBytes, what);
    ReplyDeadline::attach(reply, deadlineMs, what);
}

ReplyBodyCap::ReplyBodyCap(QNetworkReply* reply, qint64 capBytes, QString what)
    : QObject(reply), reply_(reply), cap_(capBytes), what_(std::move(what)) {
    setObjectName(QStringLiteral("ReplyBodyCap"));
    // A bounded buffer keeps Qt from storing the whole body itself, but the transfer then goes on
    // only as readAvailable() empties it.
    reply->setReadBufferSize(kReadBufferBytes);
    // The announced length ends a reply before any of its body is read.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        // A reply without a length header gives an invalid value and is judged by the bytes
        // received.
        if (length.isValid() && length.toLongLong() > cap_) {
            abandon(length.toLongLong());
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &ReplyBodyCap::readAvailable);
    // Bytes received count even when a reader other than this one drained
    // the reply.
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > cap_) {
            abandon(received);
        }
    });
}

ReplyBodyCap* ReplyBodyCap::of(const QNetworkReply* reply) {
    return reply == nullptr
               ? nullptr
               : reply->findChild<ReplyBodyCap*>(QString(), Qt::FindDirectChildrenOnly);
}

void ReplyBodyCap::readAvailable() {
    if (passed_) {
        return;
    }
    // Only what is there: a read of the whole room left would allocate it.
    const qint64 room = cap_ + 1 - body_.size();
    body_ += reply_->read(std::min(room, std::max<qint64>(reply_->bytesAvailable(), 1)));
    if (body_.size() > cap_) {
        abandon(body_.size());
    }
}

void ReplyBodyCap::abandon(qint64 seenBytes) {
    if (passed_) {
        return;
    }
    // Set before abort(), which can emit signals at once; handlers running inside it then already
    // see the cap as passed.
    passed_ = true;
    body_.clear();
    body_.squeeze();
    qWarning().noquote() << "[shell/service]" << what_ << "reply abandoned: its body passes" << cap_
                         << "bytes (" + QString::number(seenBytes) + " seen)";
    if (reply_->isRunning()) {
        reply_->abort();
    }
}

std::optional<QByteArray> ReplyBodyCap::finishedBody(QNetworkReply* reply) {
    if (reply == nullptr || reply->error() != QNetworkReply::NoError) {
        return std::nullopt;
    }
    return anyBody(reply);
}

std::optional<QByteArray> ReplyBodyCap::anyBody(QNetworkReply* reply) {
    // Whatever came before the deadline is a part of a body, not a body.
    if (reply == nullptr || ReplyDeadline::expired(reply)) {
        return std::nullopt;
    }
    ReplyBodyCap* cap = of(reply);
    if (cap == nullptr) {
        // A reply without a cap gets the JSON limit, again with one extra byte to tell a full body
        // from one that is too long.
        QByteArray body = reply->read(kJsonCapBytes + 1);
        if (body.size() > kJsonCapBytes) {
            return std::nullopt;
        }
        return body;
    }
    // Picks up bytes that no readyRead has delivered yet; they can still pass the cap.
    cap->readAvailable();
    if (cap->passed_) {
        return std::nullopt;
    }
    // Hands the body over once; asking again gives an empty one.
    return std::exchange(cap->body_, QByteArray());
}

bool ReplyBodyCap::passedCap(const QNetworkReply* reply) {
    const ReplyBodyCap* cap = of(reply);
    return cap != nullptr && cap->passed_;
}

QString ReplyBodyCap::replyFailure(const QNetworkReply* reply) {
    if (reply == nullptr) {
        return {};
    }
    // The cap and the deadline are checked first because an aborted reply's own error text only
    // says that it was cancelled.
    if (const ReplyBodyCap* cap = of(reply); cap != nullptr && cap->passed_) {
        return QStringLiteral("the reply passed its cap of %1 bytes").arg(cap->cap_);
    }
    if (ReplyDeadline::expired(reply)) {
        return QStringLiteral("the reply was not complete within its deadline of %1 ms")
            .arg(ReplyDeadline::deadlineMsOf(reply));
    }
    return reply->errorString();
}

}  // namespace shell
