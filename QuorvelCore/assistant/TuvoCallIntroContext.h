#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

struct JournalEntry;

// What the assistant knows on a user's first call: the first name and the user's first note.
struct TuvoCallIntroContext
{
    QString firstName;
    QString noteTitle;
    QStringList noteTasks;
    std::optional<QUuid> noteId;

    // A name with "@" (an e-mail used as name) gives no first name; titles are cut to 80 characters at a
    // word; at most three task titles.
    static TuvoCallIntroContext make(const std::optional<QString> &fullName, const std::optional<JournalEntry> &note);

    // Handed to the voice agent; holds the call's token, so never logged.
    QMap<QString, QString> dynamicVariables(const QString &token) const;
    // The assistant's first sentence on the first call.
    QString greeting() const;

    friend bool operator==(const TuvoCallIntroContext &, const TuvoCallIntroContext &) = default;
};

} // namespace quorvel
