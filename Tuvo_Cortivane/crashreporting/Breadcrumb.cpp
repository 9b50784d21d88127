/*
 * Removes private parts of URLs by rebuilding each one from chosen pieces instead of cutting
 * pieces out. redactedURLText does this for both other functions, which treat its empty result
 * differently: the breadcrumb keeps its entry, while a log line gets a placeholder.
 */
#include "Breadcrumb.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace quorvel {

std::optional<QString> redactedURLText(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString redacted = url.scheme() + QStringLiteral("://") + url.host() + url.path();
    if (url.hasQuery() && !url.query().isEmpty()) {
        QStringList items;
        // Names stay and values go: "?a=1&b=2" becomes "?a=<redacted>&b=<redacted>".
        for (const auto &item : QUrlQuery(url).queryItems())
            items.append(item.first + QStringLiteral("=<redacted>"));
        if (!items.isEmpty())
            redacted += QLatin1Char('?') + items.join(QLatin1Char('&'));
    }
    return redacted;
}

Breadcrumb redactBreadcrumbURL(Breadcrumb breadcrumb)
{
    const QVariant url = breadcrumb.data.value(QStringLiteral("url"));
    if (url.typeId() != QMetaType::QString)
        return breadcrumb;
    const std::optional<QString> redacted = redactedURLText(url.toString());
    if (!redacted)
        return breadcrumb;
    QVariantMap data = breadcrumb.data;
    data.insert(QStringLiteral("url"), *redacted);
    breadcrumb.data = std::move(data);
    return breadcrumb;
}

QString redactURLsInText(const QString &text)
{
    static const QRegularExpression urlPattern(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.-]*://[^\s"'<>]+)"));
    QString result;
    qsizetype copiedUpTo = 0;
    auto matches = urlPattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        result += QStringView(text).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        // A URL that does not parse is dropped whole rather than passed on with its query.
        result += redactedURLText(match.captured()).value_or(QStringLiteral("<url>"));
        copiedUpTo = match.capturedEnd();
    }
    result += QStringView(text).mid(copiedUpTo);
    return result;
}

} // namespace quorvel
