#pragma once

#include <optional>

#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include "shell/service/ReplyDeadline.h"

class QNetworkReply;

namespace shell {

// How the program asks the account and update service: the configured base
// address, the "sign" over the request's parameters (signRequestParameters
// with the configured suffix), the signed-in token as "Authorization", a
// transfer time-out on every request (no byte for 10 s ends it) and the
// whole-request deadline its caller puts on the reply (replyDeadlineMs(),
// with ReplyBodyCap), so a service that accepts and never answers, or
// answers a byte at a time, cannot hold a request (or its caller's state)
// open. Addresses the service hands out (pictures, downloads) are fetched
// only when they follow the address rule of ServiceAddress.h, redirects
// included.
//
// A value type; the replies are the caller's (its network access manager,
// its thread).
class AccountServiceRequests {
public:
    static constexpr int kDefaultTransferTimeoutMs = 10000;
    static constexpr int kDefaultReplyDeadlineMs = ReplyDeadline::kDefaultDeadlineMs;

    AccountServiceRequests() = default;
    // `baseUrl` without a trailing slash; empty base or suffix: not
    // configured, and no address is built.
    AccountServiceRequests(QString baseUrl, QString signingSuffix);

    bool configured() const { return !baseUrl_.isEmpty() && !signingSuffix_.isEmpty(); }
    const QString& baseUrl() const { return baseUrl_; }
    int transferTimeoutMs() const { return transferTimeoutMs_; }
    void setTransferTimeoutMs(int timeoutMs) { transferTimeoutMs_ = timeoutMs; }
    // The whole time a reply may take (ReplyDeadline), 30 s unless set.
    int replyDeadlineMs() const { return replyDeadlineMs_; }
    void setReplyDeadlineMs(int deadlineMs) { replyDeadlineMs_ = deadlineMs; }

    // The signature of a parameter set (upper-case SHA-1 hex, 40 digits).
    QString sign(const QMap<QString, QString>& parameters) const;
    // base + path with a query of the parameters (key order) and "sign" over
    // them; an empty address when not configured. `path` starts with '/'.
    QUrl signedUrl(const QString& path, const QMap<QString, QString>& parameters = {}) const;
    // A request to the service: "Authorization" = `token` as UTF-8 (empty
    // when nobody is signed in) and the transfer time-out.
    QNetworkRequest serviceRequest(const QUrl& url, const QString& token) const;
    // A request for an address the service named: no headers, the transfer
    // time-out; nothing when the address breaks the address rule.
    std::optional<QNetworkRequest> downloadRequest(const QUrl& url) const;

    // Follows a redirect of `reply` only to an address that keeps the rule;
    // any other redirect ends the reply with an error. For replies of
    // serviceRequest() and downloadRequest().
    static void guardRedirects(QNetworkReply* reply);

private:
    QString baseUrl_;
    QString signingSuffix_;
    int transferTimeoutMs_ = kDefaultTransferTimeoutMs;
    int replyDeadlineMs_ = kDefaultReplyDeadlineMs;
};

}  // namespace shell
