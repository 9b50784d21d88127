#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// A note cited by an Ask answer. Its JSON is fixed whatever the containing coder: the id in upper case,
// the timestamp as internet date-time text with fractional seconds in UTC.
struct DodorChatSource
{
    static inline const QString untitled = QStringLiteral("(untitled)");

    QUuid id;
    QString title;
    std::optional<QDateTime> timestamp;
    std::optional<QString> sourceType;

    Json toJson(const JsonOptions &options = {}) const;
    // A missing title reads as "(untitled)"; a timestamp that is not text or does not read is left out;
    // a title or source type of another JSON type fails.
    static DodorChatSource fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const DodorChatSource &, const DodorChatSource &) = default;
};

} // namespace quorvel
