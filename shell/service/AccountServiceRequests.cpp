/*
 * Builds the requests the program sends to its service and to addresses the service names. Service
 * calls take an address from signedUrl() and turn it into a request with serviceRequest(); named
 * addresses go through downloadRequest(), which carries no token. Both kinds leave redirects
 * undecided, so the caller passes the reply to guardRedirects().
 */
#include "shell/service/AccountServiceRequests.h"

#include <QDebug>
#include <QNetworkReply>
#include <QObject>
#include <QUrlQuery>

#include "shell/service/RequestSigner.h"
#include "shell/service/ServiceAddress.h"

namespace shell {

AccountServiceRequests::AccountServiceRequests(QString baseUrl, QString signingSuffix)
    : baseUrl_(std::move(baseUrl)), signingSuffix_(std::move(signingSuffix)) {
    // Paths begin with '/', so every trailing slash is dropped. A base of only slashes becomes
    // empty and counts as not configured.
    while (baseUrl_.endsWith(QLatin1Char('/'))) {
        baseUrl_.chop(1);
    }
}

QString AccountServiceRequests::sign(const QMap<QString, QString>& parameters) const {
    return signRequestParameters(parameters, signingSuffix_);
}

QUrl AccountServiceRequests::signedUrl(const QString& path,
                                       const QMap<QString, QString>& parameters) const {
    if (!configured()) {
        return {};
    }
    QUrl url(baseUrl_ + path);
    QUrlQuery query;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        query.addQueryItem(it.key(), it.value());
    }
    // The signature covers the parameters alone, so "sign" is added after it is computed and is
    // not part of its own input.
    query.addQueryItem(QStringLiteral("sign"), sign(parameters));
    url.setQuery(query);
    return url;
}

QNetworkRequest AccountServiceRequests::serviceRequest(const QUrl& url,
                                                       const QString& token) const {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", token.toUtf8());
    request.setTransferTimeout(transferTimeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    return request;
}

std::optional<QNetworkRequest> AccountServiceRequests::downloadRequest(const QUrl& url) const {
    if (!isAllowedServiceUrl(url)) {
        return std::nullopt;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    return request;
}

void AccountServiceRequests::guardRedirects(QNetworkReply* reply) {
    // Under the user-verified policy a redirect waits until redirectAllowed is emitted. With the
    // reply as context, the connection ends together with the reply.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (isAllowedServiceUrl(target)) {
            emit reply->redirectAllowed();
            return;
        }
        qWarning().noquote() << "[shell/service] redirect refused: not an https or loopback "
                                "address";
        reply->abort();
    });
}

}  // namespace shell
