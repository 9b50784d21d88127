#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantMap>

#include <optional>

namespace quorvel {

// One person as the People page's rows show them: avatar initials, a title and an optional caption.
inline QVariantMap peopleRowValues(const QUuid &id, const QString &title, const std::optional<QString> &caption,
                                   const QString &initials)
{
    return {{QStringLiteral("id"), id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("title"), title},
            {QStringLiteral("caption"), caption.value_or(QString())},
            {QStringLiteral("initials"), initials}};
}

} // namespace quorvel
