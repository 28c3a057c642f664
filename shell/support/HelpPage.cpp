/*
 * Builds the address of the help page for a language and hands it to the desktop or to a supplied
 * opener. An empty address is the sign that no site is configured, and openHelpPage stops on it
 * before anything is opened.
 */
#include "shell/support/HelpPage.h"

#include <QDebug>
#include <QDesktopServices>
#include <QString>

namespace shell {

QUrl helpPageUrl(const QString& siteOrigin, const QString& languageCode) {
    if (siteOrigin.isEmpty()) {
        return {};
    }
    // The match is exact: "en" gives "/guide?topic=pc", while "en_US" takes the general branch and
    // gives "/en_US/guide?topic=pc".
    if (languageCode == QLatin1String("en")) {
        return QUrl(siteOrigin + QStringLiteral("/guide?topic=pc"));
    }
    return QUrl(siteOrigin + QStringLiteral("/") + languageCode +
                QStringLiteral("/guide?topic=pc"));
}

bool openHelpPage(const QString& siteOrigin, const QString& languageCode,
                  const std::function<bool(const QUrl&)>& openUrl) {
    const QUrl page = helpPageUrl(siteOrigin, languageCode);
    if (page.isEmpty()) {
        qInfo().noquote() << "[shell/help] no help page: the web site is not configured";
        return false;
    }
    qInfo().noquote() << "[shell/help] opening" << page.toString();
    const bool opened = openUrl ? openUrl(page) : QDesktopServices::openUrl(page);
    if (!opened) {
        qWarning().noquote() << "[shell/help] the desktop could not open the help page";
    }
    return opened;
}

}  // namespace shell
