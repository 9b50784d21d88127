#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace quorvel {

// One step of what the application did before a report, as the crash client keeps it.
struct Breadcrumb
{
    QDateTime timestamp;
    QString category;
    QString message;
    QVariantMap data;
};

// Rebuilds the "url" entry of the breadcrumb's data from scheme, host and path, with every query item
// written as its name and "=<redacted>"; port, user, password and fragment are dropped. A breadcrumb
// without a text "url", or one that does not parse, comes back unchanged.
Breadcrumb redactBreadcrumbURL(Breadcrumb breadcrumb);

// The redacted form of a URL text; none when it does not parse.
std::optional<QString> redactedURLText(const QString &text);

// A log line with every URL in it redacted the same way.
QString redactURLsInText(const QString &text);

} // namespace quorvel
