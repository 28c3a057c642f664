/*
 * Recognises the ingest hosts that need an application path and completes a bare address for them.
 * The host test decides whether normalizeStreamServerUrl may touch the path at all, while
 * endpointPathMode classifies the path of an address from whatever host. Nothing is kept between
 * calls.
 */
#include "preview/push/PushEndpoint.h"

#include <QUrl>

namespace preview {

namespace {

// The hosts that expect "/app"; lower-case domain names.
constexpr const char* kAppPathDomains[] = {"global-contribute.live-video.net", "kick.com"};

// The dot in the suffix test keeps the match on a label boundary: "fa.kick.com" matches
// "kick.com", "notkick.com" does not. The comparison is case-sensitive, so both arguments must
// already be lower-case.
bool hostMatches(const QString& host, const QString& domain) {
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

}  // namespace

bool isAmazonIvsCompatibleEndpoint(const QString& serverUrl) {
    const QUrl url(serverUrl.trimmed(), QUrl::TolerantMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("rtmp") && scheme != QLatin1String("rtmps")) {
        return false;
    }
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    for (const char* domain : kAppPathDomains) {
        if (hostMatches(host, QLatin1String(domain))) {
            return true;
        }
    }
    return false;
}

QString normalizeStreamServerUrl(const QString& serverUrl, bool* completed) {
    if (completed != nullptr) {
        *completed = false;
    }
    const QString trimmed = serverUrl.trimmed();
    if (!isAmazonIvsCompatibleEndpoint(trimmed)) {
        return trimmed;
    }
    QUrl url(trimmed, QUrl::TolerantMode);
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.isEmpty() && path != QLatin1String("/")) {
        return trimmed;
    }
    url.setPath(QStringLiteral("/app"));
    if (completed != nullptr) {
        *completed = true;
    }
    return url.toString(QUrl::FullyEncoded);
}

QString endpointPathMode(const QString& serverUrl) {
    const QUrl url(serverUrl.trimmed(), QUrl::TolerantMode);
    QString path = url.path(QUrl::FullyDecoded);
    // The length check keeps a lone "/" whole. Just one slash is dropped, so "/app/" counts as
    // "appRoot" but "/app//" as "embeddedPath".
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    if (path.isEmpty() || path == QLatin1String("/")) {
        return QStringLiteral("emptyPath");
    }
    if (path == QLatin1String("/app")) {
        return QStringLiteral("appRoot");
    }
    return QStringLiteral("embeddedPath");
}

}  // namespace preview
