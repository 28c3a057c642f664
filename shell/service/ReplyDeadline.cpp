#include "shell/service/ReplyDeadline.h"

#include <algorithm>
#include <utility>

#include <QDebug>
#include <QNetworkReply>
#include <QTimer>

namespace shell {

void ReplyDeadline::attach(QNetworkReply* reply, int deadlineMs, const QString& what) {
    if (reply == nullptr || reply->isFinished() || of(reply) != nullptr) {
        return;
    }
    new ReplyDeadline(reply, std::max(deadlineMs, 1), what);
}

ReplyDeadline::ReplyDeadline(QNetworkReply* reply, int deadlineMs, QString what)
    : QObject(reply),
      reply_(reply),
      timer_(new QTimer(this)),
      deadlineMs_(deadlineMs),
      what_(std::move(what)) {
    setObjectName(QStringLiteral("ReplyDeadline"));
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ReplyDeadline::expire);
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { received_ = received; });
    connect(reply, &QNetworkReply::finished, timer_, &QTimer::stop);
    timer_->start(deadlineMs_);
}

ReplyDeadline* ReplyDeadline::of(const QNetworkReply* reply) {
    return reply == nullptr
               ? nullptr
               : reply->findChild<ReplyDeadline*>(QString(), Qt::FindDirectChildrenOnly);
}

bool ReplyDeadline::expired(const QNetworkReply* reply) {
    const ReplyDeadline* deadline = of(reply);
    return deadline != nullptr && deadline->expired_;
}

int ReplyDeadline::deadlineMsOf(const QNetworkReply* reply) {
    const ReplyDeadline* deadline = of(reply);
    return deadline != nullptr ? deadline->deadlineMs_ : 0;
}

void ReplyDeadline::expire() {
    if (reply_->isFinished()) {
        return;
    }
    expired_ = true;
    qWarning().noquote() << "[shell/service]" << what_ << "reply abandoned: not complete within"
                         << deadlineMs_ << "ms (" + QString::number(received_) + " bytes received)";
    reply_->abort();
}

}  // namespace shell
