/*
 * Downloads an installer and then its signature, one reply at a time, through the same get(),
 * onReadyRead() and onDownloadFinished() path; stage_ tells which file is being served. Both stay
 * uncommitted save files until the signature has passed its checks, so a failure before then
 * leaves neither under its final name. Stall, cancel and write errors set a flag and abort the
 * reply, and onDownloadFinished() turns that flag into the matching outcome. Once stage_ is Done
 * the object cannot be started again.
 */
#include "account/UpdateWorker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

#include "platform/signature/SigningKey.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/service/AccountServiceRequests.h"
#include "shell/service/ReplyDeadline.h"
#include "shell/service/ServiceAddress.h"

UpdateWorker::UpdateWorker(QString downloadUrl, QString targetPath, QObject* parent)
    : QObject(parent), downloadUrl_(std::move(downloadUrl)), targetPath_(std::move(targetPath)) {
}

UpdateWorker::~UpdateWorker() {
    if (QNetworkReply* reply = reply_.data()) {
        // abort() emits finished(), which would otherwise call back into this object during its
        // destruction.
        reply->disconnect(this);
        reply->abort();
    }
}

QString UpdateWorker::defaultTargetPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kInstallerFileName));
}

// On failure this has already reported through failWrite(), so the caller just returns. Files that
// do not exist are fine.
bool UpdateWorker::removeOldFiles() {
    for (const QString& path :
         {targetPath_,
          QString::fromStdString(platform::detachedSignaturePath(targetPath_.toStdString()))}) {
        QFile old(path);
        if (old.exists() && !old.remove()) {
            failWrite(
                QStringLiteral("the old %1 cannot be deleted: %2").arg(path, old.errorString()));
            return false;
        }
    }
    return true;
}

void UpdateWorker::startDownload() {
    // No path leads back to Idle, so a second call does nothing, even after a failure.
    if (stage_ != Stage::Idle) {
        return;
    }
    stage_ = Stage::Installer;
    // Created here rather than in the constructor, because both must belong to the thread that
    // runs the download.
    network_ = new QNetworkAccessManager(this);
    stallTimer_ = new QTimer(this);
    stallTimer_->setSingleShot(true);
    connect(stallTimer_, &QTimer::timeout, this, &UpdateWorker::stalled);
    if (!removeOldFiles()) {
        return;
    }
    const QUrl url(downloadUrl_);
    if (!shell::isAllowedServiceUrl(url)) {
        failNetwork(QStringLiteral("the download address is empty or not https"));
        return;
    }
    installer_ = std::make_unique<QSaveFile>(targetPath_);
    // Unbuffered, so that a full disk shows up at the write() that hits it instead of at commit().
    if (!installer_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failWrite(
            QStringLiteral("%1 cannot be written: %2").arg(targetPath_, installer_->errorString()));
        return;
    }
    QNetworkReply* reply = get(url);
    // Connected for the installer alone; get() leaves it out, so the signature reports no
    // progress.
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateWorker::onDownloadProgress);
    qInfo().noquote() << "[account/update] installer download started";
}

QNetworkReply* UpdateWorker::get(const QUrl& url) {
    QNetworkRequest request(url);
    // Under this policy Qt follows a redirect only after it has been approved on the reply, which
    // is why guardRedirects() gets the reply below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    // When the buffer is full Qt stops reading from the socket, so onReadyRead() must keep
    // draining it.
    reply->setReadBufferSize(kReadBufferBytes);
    shell::AccountServiceRequests::guardRedirects(reply);
    reply_ = reply;
    // Counts per reply: the signature's size checks must not include the installer's bytes.
    written_ = 0;
    // Qt's own transfer time-out would do the same, but its end reads as a
    // cancel; this one is logged as what it is.
    const auto restartStallWait = [this] { stallTimer_->start(stallTimeoutMs_); };
    connect(reply, &QNetworkReply::metaDataChanged, stallTimer_, restartStallWait);
    connect(reply, &QNetworkReply::redirected, stallTimer_, restartStallWait);
    connect(reply, &QNetworkReply::readyRead, stallTimer_, restartStallWait);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateWorker::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateWorker::onDownloadFinished);
    // Started at once as well, so a server that never answers is also caught.
    restartStallWait();
    return reply;
}

void UpdateWorker::stalled() {
    QNetworkReply* reply = reply_.data();
    if (reply == nullptr || !reply->isRunning()) {
        return;
    }
    // Set before abort(), which can run onDownloadFinished() before it returns.
    stalled_ = true;
    reply->abort();
}

void UpdateWorker::onDownloadProgress(qint64 received, qint64 total) {
    if (stage_ == Stage::Installer) {
        emit downloadProgressSig(received, total);
    }
}

void UpdateWorker::onReadyRead() {
    QNetworkReply* reply = reply_.data();
    if (reply == nullptr || writeFailed_) {
        return;
    }
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) {
        return;
    }
    // The limit is tested before writing: with 4000 bytes written, a chunk of 200 makes 4200, over
    // 4096, so the chunk is dropped. The count is still raised, because onDownloadFinished()
    // recognises the oversize by it.
    if (stage_ == Stage::Signature) {
        if (written_ + chunk.size() > kSignatureLimitBytes) {
            // Not a signature; the finish reports it.
            written_ += chunk.size();
            reply->abort();
            return;
        }
    }
    QSaveFile* file = stage_ == Stage::Installer ? installer_.get() : signature_.get();
    // A short write counts as a failure too. Nothing may touch the file after abort(), since the
    // finish handler may already have released it.
    if (file->write(chunk) != chunk.size()) {
        writeFailed_ = true;
        reply->abort();
        return;
    }
    written_ += chunk.size();
}

void UpdateWorker::finishReply() {
    if (QNetworkReply* reply = reply_.data()) {
        // Cleared first, so that a late abort or stall finds no reply and requestSignature() can
        // install the next one.
        reply_.clear();
        reply->deleteLater();
    }
}

void UpdateWorker::onDownloadFinished() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // Ignores a direct call, which has no sender, and a reply that is no longer the current one.
    if (reply == nullptr || reply != reply_) {
        return;
    }
    // Fetches bytes still in the buffer. This last write can fail as well, so writeFailed_ is
    // tested only afterwards.
    if (reply->error() == QNetworkReply::NoError) {
        onReadyRead();
    }
    stallTimer_->stop();
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QString errorText = reply->errorString();
    const bool pastDeadline = shell::ReplyDeadline::expired(reply);
    finishReply();

    // The order of these tests matters: an aborted reply also carries a network error, so the
    // worker's own reasons for aborting come before the general error test. Otherwise a cancel
    // would be shown as a network failure.
    if (writeFailed_) {
        QSaveFile* file = stage_ == Stage::Installer ? installer_.get() : signature_.get();
        failWrite(QStringLiteral("writing failed: %1").arg(file->errorString()));
        return;
    }
    if (cancelRequested_) {
        cancelled();
        return;
    }
    const QString what =
        stage_ == Stage::Installer ? QStringLiteral("installer") : QStringLiteral("signature");
    if (stage_ == Stage::Signature && written_ > kSignatureLimitBytes) {
        failNetwork(QStringLiteral("the signature download is too large"));
        return;
    }
    if (stalled_) {
        failNetwork(QStringLiteral("the %1 download stalled: no byte for %2 ms after %3 bytes")
                        .arg(what)
                        .arg(stallTimeoutMs_)
                        .arg(written_));
        return;
    }
    if (pastDeadline) {
        // Quotes the signature's limit because requestSignature() is where the deadline is
        // attached; the installer has none.
        failNetwork(QStringLiteral("the %1 download was not complete within %2 ms")
                        .arg(what)
                        .arg(signatureDeadlineMs_));
        return;
    }
    if (error != QNetworkReply::NoError) {
        failNetwork(QStringLiteral("the %1 download failed: %2").arg(what, errorText));
        return;
    }
    // Exactly 200: a partial answer (206) or an empty one (204) is refused even though Qt reports
    // no error.
    if (status != 200) {
        failNetwork(QStringLiteral("the %1 download answered HTTP %2").arg(what).arg(status));
        return;
    }
    // Catches truncation: 600 bytes written against a Content-Length of 1000 fails. Without the
    // header there is nothing to compare, and the test is skipped.
    if (length.isValid() && length.toLongLong() != written_) {
        failNetwork(QStringLiteral("the %1 download ended after %2 of %3 bytes")
                        .arg(what)
                        .arg(written_)
                        .arg(length.toLongLong()));
        return;
    }
    if (stage_ == Stage::Installer) {
        if (written_ == 0) {
            failNetwork(QStringLiteral("the installer download is empty"));
            return;
        }
        qInfo().noquote() << "[account/update] installer downloaded:" << written_ << "bytes";
        // The installer stays open and uncommitted while the signature is fetched, so a missing
        // signature still discards it.
        requestSignature();
        return;
    }
    // Signature first, so the installer does not appear under its final name without a signature
    // beside it.
    if (!signature_->commit()) {
        failWrite(
            QStringLiteral("the signature cannot be saved: %1").arg(signature_->errorString()));
        return;
    }
    if (!installer_->commit()) {
        failWrite(
            QStringLiteral("the installer cannot be saved: %1").arg(installer_->errorString()));
        return;
    }
    stage_ = Stage::Done;
    qInfo().noquote() << "[account/update] installer and signature saved";
    emit downloadFinishedSig();
}

void UpdateWorker::requestSignature() {
    stage_ = Stage::Signature;
    QUrl url(downloadUrl_);
    // The suffix goes on the path, not on the whole address, so a query survives:
    // "/a/setup.exe?k=1" becomes "/a/setup.exe.sig?k=1".
    url.setPath(url.path() + QLatin1String(platform::kDetachedSignatureSuffix));
    signature_ = std::make_unique<QSaveFile>(
        QString::fromStdString(platform::detachedSignaturePath(targetPath_.toStdString())));
    if (!signature_->open(QIODevice::WriteOnly)) {
        failWrite(
            QStringLiteral("the signature cannot be written: %1").arg(signature_->errorString()));
        return;
    }
    QNetworkReply* reply = get(url);
    shell::ReplyDeadline::attach(reply, signatureDeadlineMs_,
                                 QStringLiteral("installer signature"));
}

// With no reply running, no flag is set and no signal follows, so a caller must not wait for
// downloadCanceledSig in that case.
void UpdateWorker::abortDownloadRequest() {
    QNetworkReply* reply = reply_.data();
    if (reply == nullptr) {
        return;
    }
    cancelRequested_ = true;
    qInfo() << "取消更新";
    reply->abort();
}

void UpdateWorker::cancelled() {
    stage_ = Stage::Done;
    // Destroying a save file that was not committed deletes its temporary file.
    installer_.reset();
    signature_.reset();
    qInfo().noquote() << "[account/update] installer download cancelled";
    emit downloadCanceledSig();
}

void UpdateWorker::failNetwork(const QString& reason) {
    stage_ = Stage::Done;
    installer_.reset();
    signature_.reset();
    qWarning().noquote() << "[account/update]" << reason;
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->popupNotificationSig(kMsgNetworkLag);
    }
    emit downloadCanceledSig();
}

void UpdateWorker::failWrite(const QString& reason) {
    stage_ = Stage::Done;
    installer_.reset();
    signature_.reset();
    qCritical().noquote() << "[account/update]" << reason;
    // Sent before the cancel signal, so the receiver knows the cause when the general end arrives.
    emit downloadWriteFailedSig();
    emit downloadCanceledSig();
}
