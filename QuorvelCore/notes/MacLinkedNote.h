#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QUuid>

namespace quorvel {

// A note linked to the page's note: the stored link (used to remove it) and the other note. Its
// identity in lists is the link's id.
struct MacLinkedNote
{
    QUuid referenceId;
    JournalEntry note;

    const QUuid &id() const { return referenceId; }
};

} // namespace quorvel
