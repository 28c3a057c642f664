#pragma once

#include <functional>

#include <QUrl>

class QString;

namespace shell {

// The help page of the web site for an interface language: the site
// address + "/guide?topic=pc" for "en", the site address + "/" + code +
// "/guide?topic=pc" for any other code; empty when no site is configured.
QUrl helpPageUrl(const QString& siteOrigin, const QString& languageCode);

// Opens that page with `openUrl` (null: the desktop's default handler);
// false (and a log line) when no site is configured or the page could not
// be opened.
bool openHelpPage(const QString& siteOrigin, const QString& languageCode,
                  const std::function<bool(const QUrl&)>& openUrl);

}  // namespace shell
