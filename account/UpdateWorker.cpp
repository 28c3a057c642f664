#include "account/UpdateWorker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include "platform/signature/SigningKey.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/service/AccountServiceRequests.h"
#include "shell/service/ServiceAddress.h"

UpdateWorker::UpdateWorker(QString downloadUrl, QString targetPath, QObject* parent)
    : QObject(parent), downloadUrl_(std::move(downloadUrl)), targetPath_(std::move(targetPath)) {
}

UpdateWorker::~UpdateWorker() {
    if (QNetworkReply* reply = reply_.data()) {
        reply->disconnect(this);
        reply->abort();
    }
}

QString UpdateWorker::defaultTargetPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kInstallerFileName));
}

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
    if (stage_ != Stage::Idle) {
        return;
    }
    stage_ = Stage::Installer;
    network_ = new QNetworkAccessManager(this);
    if (!removeOldFiles()) {
        return;
    }
    const QUrl url(downloadUrl_);
    if (!shell::isAllowedServiceUrl(url)) {
        failNetwork(QStringLiteral("the download address is empty or not https"));
        return;
    }
    installer_ = std::make_unique<QSaveFile>(targetPath_);
    if (!installer_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failWrite(
            QStringLiteral("%1 cannot be written: %2").arg(targetPath_, installer_->errorString()));
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(stallTimeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    shell::AccountServiceRequests::guardRedirects(reply);
    reply_ = reply;
    written_ = 0;
    connect(reply, &QNetworkReply::readyRead, this, &UpdateWorker::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateWorker::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &UpdateWorker::onDownloadFinished);
    qInfo().noquote() << "[account/update] installer download started";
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
    if (stage_ == Stage::Signature) {
        if (written_ + chunk.size() > kSignatureLimitBytes) {
            // Not a signature; the finish reports it.
            written_ += chunk.size();
            reply->abort();
            return;
        }
    }
    QSaveFile* file = stage_ == Stage::Installer ? installer_.get() : signature_.get();
    if (file->write(chunk) != chunk.size()) {
        writeFailed_ = true;
        reply->abort();
        return;
    }
    written_ += chunk.size();
}

void UpdateWorker::finishReply() {
    if (QNetworkReply* reply = reply_.data()) {
        reply_.clear();
        reply->deleteLater();
    }
}

void UpdateWorker::onDownloadFinished() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr || reply != reply_) {
        return;
    }
    if (reply->error() == QNetworkReply::NoError) {
        onReadyRead();
    }
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QString errorText = reply->errorString();
    finishReply();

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
    if (error != QNetworkReply::NoError) {
        failNetwork(QStringLiteral("the %1 download failed: %2").arg(what, errorText));
        return;
    }
    if (status != 200) {
        failNetwork(QStringLiteral("the %1 download answered HTTP %2").arg(what).arg(status));
        return;
    }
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
        requestSignature();
        return;
    }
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
    url.setPath(url.path() + QLatin1String(platform::kDetachedSignatureSuffix));
    signature_ = std::make_unique<QSaveFile>(
        QString::fromStdString(platform::detachedSignaturePath(targetPath_.toStdString())));
    if (!signature_->open(QIODevice::WriteOnly)) {
        failWrite(
            QStringLiteral("the signature cannot be written: %1").arg(signature_->errorString()));
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(stallTimeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    shell::AccountServiceRequests::guardRedirects(reply);
    reply_ = reply;
    written_ = 0;
    connect(reply, &QNetworkReply::readyRead, this, &UpdateWorker::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateWorker::onDownloadFinished);
}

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
    emit downloadWriteFailedSig();
    emit downloadCanceledSig();
}
