#pragma once

#include "support/Json.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// One semantic link between two notes as the backend's note-link procedure returns it.
struct DodorEntryLink
{
    QString sourceEntryId;
    QString targetEntryId;
    double cosine = 0;
    QStringList sharedTags;
    std::optional<QString> sourceProjectId;
    std::optional<QString> targetProjectId;
    // The row's "mutual" is false; a missing or null "mutual" counts as mutual.
    bool isOneSided = false;

    // "sourceEntryId", "targetEntryId" and "cosine" are required; other keys are ignored.
    static DodorEntryLink fromJson(const Json &json, const JsonOptions &options = {});
    // A JSON array of rows; one bad row rejects the whole list (JsonDecodingError).
    static QList<DodorEntryLink> listFromJson(QByteArrayView utf8);

    friend bool operator==(const DodorEntryLink &, const DodorEntryLink &) = default;
};

size_t qHash(const DodorEntryLink &link, size_t seed = 0) noexcept;

} // namespace quorvel
