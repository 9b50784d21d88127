/*
 * Reduces an edit of a project to the columns that differ and writes them as a partial update
 * body. between leaves unchanged fields unset, and toJson skips unset ones. Keywords stay an edit
 * until toJson receives the row's current list, so the caller needs that list before it can build
 * the body.
 */
#include "planning/ProjectChanges.h"

#include "planning/Project.h"
#include "support/DateCoding.h"

namespace quorvel {

ProjectChanges ProjectChanges::between(const Project &before, const Project &after)
{
    ProjectChanges changes;
    if (after.name != before.name)
        changes.name = after.name;
    if (after.emoji != before.emoji)
        changes.emoji = after.emoji;
    if (after.color != before.color)
        changes.color = after.color;
    // Clearing the text sets the outer optional around an empty inner one, which toJson writes as
    // null; an unset outer one means unchanged.
    if (after.description != before.description)
        changes.description = after.description;
    if (after.isHidden != before.isHidden)
        changes.isHidden = after.isHidden;
    changes.keywords = ListEdit<QString>::between(before.keywords, after.keywords);
    return changes;
}

bool ProjectChanges::isEmpty() const
{
    return !name && !emoji && !color && !description && !isHidden && keywords.isEmpty();
}

Json ProjectChanges::toJson(const QStringList &storedKeywords, const QDateTime &updatedAt) const
{
    JsonWriter writer;
    if (name)
        writer.set("name", *name);
    if (description) {
        if (*description)
            writer.set("description", **description);
        else
            writer.setNull("description");
    }
    if (!keywords.isEmpty())
        writer.set("keywords", keywords.appliedTo(storedKeywords));
    if (color)
        writer.set("color", *color);
    if (emoji)
        writer.set("emoji", *emoji);
    if (isHidden)
        writer.set("is_hidden", *isHidden);
    // Written even without other changes, so isEmpty, not the body, tells whether there is
    // anything to save.
    writer.set("updated_at", DateCoding::formatInternetDateTime(updatedAt));
    return writer.take();
}

} // namespace quorvel
