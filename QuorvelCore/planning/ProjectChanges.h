#pragma once

#include "support/Json.h"
#include "support/ListEdit.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

struct Project;

// What the user changed of one project in the editor: only these columns are written, so a field changed
// on another device since the editor read the row keeps its newer value. The keywords are the ones added
// and removed, applied to the list the row holds when it is written.
struct ProjectChanges
{
    std::optional<QString> name;
    std::optional<QString> emoji;
    std::optional<QString> color;
    // Set: the description changed (to none when it was cleared).
    std::optional<std::optional<QString>> description;
    std::optional<bool> isHidden;
    ListEdit<QString> keywords;

    // The changes from `before` to `after` (their other fields are not looked at).
    static ProjectChanges between(const Project &before, const Project &after);
    bool isEmpty() const;
    // The update body: the changed columns, the keywords as `storedKeywords` edited, and the change time.
    Json toJson(const QStringList &storedKeywords, const QDateTime &updatedAt) const;
};

} // namespace quorvel
