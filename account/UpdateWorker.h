#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class QTimer;

// Downloads an offered installer and its detached signature, in a thread of
// its own (the worker is moved there; every slot runs there):
//
//   startDownload: an old "newversion.exe" and "newversion.exe.sig" are
//     deleted first; the body streams into a save file beside the target
//     as it arrives (a bounded read buffer keeps memory flat whatever the
//     installer's size), each write checked
//   the body complete, status 200 and as long as its Content-Length: the
//     signature ("<address>.sig", at most 4096 bytes) is fetched the same
//     way; both files are committed, signature first
//   -> downloadFinishedSig: both files are in place
//   -> downloadCanceledSig: no installer (the partial file is discarded);
//     after a network failure, an HTTP error status, a truncated or stalled
//     body or a missing signature also notification 27; after a local
//     write failure also downloadWriteFailedSig; after a cancel nothing more
//
// Addresses must be https (plain http only on loopback). The installer,
// which may take long, has a stall time-out, not a total one: it ends when
// no byte has come for 30 s (each byte restarts the wait), logged as a
// stall and reported like any network failure. The small signature must be
// whole within 30 s as well (ReplyDeadline).
//
// Threads: created on any thread, then used only in the thread it was moved
// to; it talks to the dialog through queued signals.
class UpdateWorker : public QObject {
    Q_OBJECT

public:
    static constexpr char kInstallerFileName[] = "newversion.exe";
    static constexpr int kDefaultStallTimeoutMs = 30000;
    static constexpr int kDefaultSignatureDeadlineMs = 30000;
    static constexpr qint64 kReadBufferBytes = 4 << 20;
    static constexpr qint64 kSignatureLimitBytes = 4096;

    // `targetPath`: where the installer goes (its signature beside it).
    UpdateWorker(QString downloadUrl, QString targetPath, QObject* parent = nullptr);
    ~UpdateWorker() override;

    // "newversion.exe" in the program's folder, whatever the working folder.
    static QString defaultTargetPath();
    // Before startDownload (tests).
    void setStallTimeoutMs(int timeoutMs) { stallTimeoutMs_ = timeoutMs; }
    void setSignatureDeadlineMs(int deadlineMs) { signatureDeadlineMs_ = deadlineMs; }

public slots:
    void startDownload();
    void onDownloadProgress(qint64 received, qint64 total);
    void onDownloadFinished();
    // Aborts the running download (no notification); nothing when none runs.
    void abortDownloadRequest();

signals:
    // `total` is -1 or 0 while unknown.
    void downloadProgressSig(qlonglong received, qlonglong total);
    void downloadFinishedSig();
    void downloadCanceledSig();
    // The installer could not be written to the program's folder.
    void downloadWriteFailedSig();

private:
    enum class Stage { Idle = 1, Installer, Signature, Done };

    void onReadyRead();
    // Sends a GET for `url` as the current reply, its stall wait started.
    QNetworkReply* get(const QUrl& url);
    void stalled();
    void requestSignature();
    void failNetwork(const QString& reason);
    void failWrite(const QString& reason);
    void cancelled();
    void finishReply();
    bool removeOldFiles();

    QString downloadUrl_;
    QString targetPath_;
    int stallTimeoutMs_ = kDefaultStallTimeoutMs;
    int signatureDeadlineMs_ = kDefaultSignatureDeadlineMs;
    QTimer* stallTimer_ = nullptr;              // child, made in the download thread
    QNetworkAccessManager* network_ = nullptr;  // child, made in the download thread
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QSaveFile> installer_;
    std::unique_ptr<QSaveFile> signature_;
    Stage stage_ = Stage::Idle;
    qint64 written_ = 0;
    bool cancelRequested_ = false;
    bool stalled_ = false;
    bool writeFailed_ = false;
};
