#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QList>
#include <QtCore/QObject>

namespace quorvel {

// The notes a notes list shows right now (for a folder page, that folder's notes), and when they change.
// Task lists of a page read it to know which notes are on the page.
class ListedEntries : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<JournalEntry> entries() const = 0;

Q_SIGNALS:
    void entriesChanged();
};

} // namespace quorvel
