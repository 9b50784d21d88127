#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// The compact form of a note that the dodor map draws, labels and places. Read from the backend's
// entry-cards procedure with the board decoder (BoardDecoding::makeDecoder()); never written.
struct EntryCard
{
    QString id;
    QString title;
    QString snippet;
    // The backend's raw text; turn it into an EntrySourceType where one is needed.
    std::optional<QString> sourceType;
    std::optional<QDateTime> timestamp;
    std::optional<QString> projectId;
    std::optional<QString> themeId;
    int openTaskCount = 0;

    static EntryCard fromJson(const Json &json, const JsonOptions &options = {});

    friend bool operator==(const EntryCard &, const EntryCard &) = default;
};

size_t qHash(const EntryCard &card, size_t seed = 0) noexcept;

} // namespace quorvel
