#pragma once

#include <QMap>
#include <QString>

namespace shell {

// The "sign" value of an account-service request: every parameter's key
// followed by its value, in key order, then the 24-character signing suffix
// of the configuration; SHA-1 of that UTF-8 text in upper-case hexadecimal.
// The caller must not include "sign" itself among the parameters.
QString signRequestParameters(const QMap<QString, QString>& parameters,
                              const QString& signingSuffix);

}  // namespace shell
