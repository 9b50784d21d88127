#pragma once

#include "notes/EntryReference.h"
#include "notes/JournalEntry.h"
#include "notes/MacLinkedNote.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// The links between one note page's note and other notes: the references as the backend holds them, the
// other notes looked up so far and the sentence of the last failure. Called by the page's state when it
// opens, the link picker and the footer; every change is the page's `entryReferencesChanged`,
// `referencedEntriesChanged` or `entryReferenceErrorChanged`. Only the owner adds links; a removal shows
// at once and a failure puts the link back at its place.
class ChatDetailLinks
{
public:
    explicit ChatDetailLinks(ChatDetailViewModel &page);

    const QList<EntryReference> &entryReferences() const { return m_entryReferences; }
    void setEntryReferences(QList<EntryReference> references);
    const QHash<QUuid, JournalEntry> &referencedEntries() const { return m_referencedEntries; }
    void setReferencedEntries(QHash<QUuid, JournalEntry> entries);
    const std::optional<QString> &entryReferenceError() const { return m_entryReferenceError; }
    void setEntryReferenceError(std::optional<QString> error);

    QCoro::Task<> loadEntryReferences();
    // Looks up, one after another, linked notes the page does not know yet.
    QCoro::Task<> loadReferencedEntries();
    QCoro::Task<bool> linkEntry(JournalEntry target);
    QCoro::Task<bool> unlinkReference(QUuid referenceId);
    // The links whose other note is known, in the order of the references.
    QList<MacLinkedNote> linkedNotes() const;
    // Removes the link at once and deletes it on the backend; a failure brings it back. Nothing waits.
    void removeLink(const MacLinkedNote &link);
    static QString linkErrorMessage(const std::exception_ptr &error);

private:
    ChatDetailViewModel &m_page;
    QList<EntryReference> m_entryReferences;
    QHash<QUuid, JournalEntry> m_referencedEntries;
    std::optional<QString> m_entryReferenceError;
};

} // namespace quorvel
