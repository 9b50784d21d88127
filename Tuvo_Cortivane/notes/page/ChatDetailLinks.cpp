/*
 * Loads, shows and changes the links of one note. The references come from the manual-edit service
 * and the notes at their other ends from the backend, and `linkedNotes` joins the two into rows.
 * Each stored value is replaced whole through its setter, which also emits the page's change
 * signal, so a change made past the setters would go unseen. The coroutines hold a shared pointer
 * to the page across their waits because this object reaches it by bare reference; the page must
 * therefore already be owned by a `shared_ptr` when they run.
 */
#include "ChatDetailLinks.h"

#include "ChatDetailViewModel.h"

#include "backend/BackendError.h"
#include "editing/EditFailureReason.h"
#include "editing/EntryManualEditService.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/OwnChangeUndo.h"
#include "support/UuidText.h"

#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

Logger linksLog()
{
    return Logger(u"ChatDetailVM"_s);
}

// Everything the error says, the backend's code and message included.
QString fullDescription(const std::exception_ptr &error)
{
    // Rethrowing is how the type behind an `exception_ptr` is found, so the pointer must not be
    // null. Anything but a `BackendError` drops through the empty handler to the general
    // description below.
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backend) {
        return QStringList{toString(backend.kind()), QString::number(backend.status()), backend.code(), backend.message(),
                           backend.details(), backend.hint(), backend.sentence()}
            .join(u' ');
    } catch (...) {
    }
    return describeError(error);
}

// The id alone decides; the two ends are not compared. `unlinkReference` passes this to
// `putBackRemoved` as its test for the same link.
bool sameReference(const EntryReference &a, const EntryReference &b)
{
    return a.id == b.id;
}

} // namespace

ChatDetailLinks::ChatDetailLinks(ChatDetailViewModel &page)
    : m_page(page)
{
}

void ChatDetailLinks::setEntryReferences(QList<EntryReference> references)
{
    m_entryReferences = std::move(references);
    Q_EMIT m_page.entryReferencesChanged();
}

void ChatDetailLinks::setReferencedEntries(QHash<QUuid, JournalEntry> entries)
{
    m_referencedEntries = std::move(entries);
    Q_EMIT m_page.referencedEntriesChanged();
}

void ChatDetailLinks::setEntryReferenceError(std::optional<QString> error)
{
    m_entryReferenceError = std::move(error);
    Q_EMIT m_page.entryReferenceErrorChanged();
}

QCoro::Task<> ChatDetailLinks::loadEntryReferences()
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    setEntryReferenceError(std::nullopt);
    QList<EntryReference> references;
    try {
        QCoro::Task<QList<EntryReference>> loading = m_page.m_manualEdits.fetchLinks(m_page.entry().id);
        references = co_await std::move(loading);
    } catch (...) {
        linksLog().warning(u"", u"entry_references load failed: "_s + describeError(std::current_exception()));
        setEntryReferenceError(u"Couldn't load linked entries. Check your connection and reopen the note."_s);
        // Leaves before the list is touched, so references from an earlier load stay on show
        // beside the error and no lookups start.
        co_return;
    }
    setEntryReferences(std::move(references));
    QCoro::Task<> lookingUp = loadReferencedEntries();
    co_await std::move(lookingUp);
}

QCoro::Task<> ChatDetailLinks::loadReferencedEntries()
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    QSet<QUuid> ids;
    for (const EntryReference &reference : std::as_const(m_entryReferences)) {
        ids.insert(reference.sourceEntryId);
        ids.insert(reference.targetEntryId);
    }
    // The page's own note is an end of its links and needs no lookup. With links A to B and C to A
    // on note A, and B already known, the set shrinks from A, B, C to just C.
    ids.remove(m_page.entry().id);
    for (auto known = m_referencedEntries.cbegin(); known != m_referencedEntries.cend(); ++known)
        ids.remove(known.key());

    // One after another, each arrival its own change so rows appear one by one.
    for (const QUuid &id : std::as_const(ids)) {
        // Caught inside the loop, so one failed lookup does not stop the others. A failed or
        // absent note is not stored, which means the next call asks for it again.
        try {
            QCoro::Task<std::optional<JournalEntry>> lookup = m_page.m_backend.fetchEntryIfPresent(id);
            std::optional<JournalEntry> found = co_await std::move(lookup);
            if (found) {
                // Copied after the wait, not before the loop, so a note that `linkEntry` stored in
                // the meantime is kept.
                QHash<QUuid, JournalEntry> entries = m_referencedEntries;
                entries.insert(id, std::move(*found));
                setReferencedEntries(std::move(entries));
            }
        } catch (...) {
            linksLog().warning(u"", u"linked entry lookup failed for "_s + upperText(id) + u": "_s
                                        + describeError(std::current_exception()));
        }
    }
}

QCoro::Task<bool> ChatDetailLinks::linkEntry(JournalEntry target)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    setEntryReferenceError(std::nullopt);
    // Refused before any request is sent. With no current user `isOwner` answers true, so that
    // case goes on to the service.
    if (!m_page.isOwner()) {
        setEntryReferenceError(u"Only the note's owner can add links to it."_s);
        co_return false;
    }
    EntryReference added;
    try {
        QCoro::Task<EntryReference> linking = m_page.m_manualEdits.addLink(m_page.entry().id, target.id);
        added = co_await std::move(linking);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        linksLog().warning(u"", u"link failed: "_s + describeError(failure));
        setEntryReferenceError(linkErrorMessage(failure));
        co_return false;
    }
    // The note is stored before its reference: when `entryReferencesChanged` goes out,
    // `linkedNotes` can already find the other end and show the row at once.
    QHash<QUuid, JournalEntry> entries = m_referencedEntries;
    entries.insert(target.id, target);
    setReferencedEntries(std::move(entries));
    QList<EntryReference> references = m_entryReferences;
    // A reload finishing during the wait may already have brought this link in. Dropping the same
    // id first keeps it to one row, placed last.
    references.removeIf([&added](const EntryReference &reference) { return reference.id == added.id; });
    references.append(added);
    setEntryReferences(std::move(references));
    m_page.announceEntriesChanged();
    co_return true;
}

QString ChatDetailLinks::linkErrorMessage(const std::exception_ptr &error)
{
    // Lower-cased so the lower-case marks below match whatever case the error uses. The duplicate
    // marks are tested first, so a text holding both kinds gives "already linked"; a text with
    // neither gets the general sentence with its reason.
    const QString text = fullDescription(error).toLower();
    if (text.contains(u"23505"_s) || text.contains(u"entry_references_unique_pair"_s))
        return u"These notes are already linked."_s;
    if (text.contains(u"42501"_s) || text.contains(u"row-level security"_s))
        return u"Only your own notes can be linked."_s;
    return u"Couldn't link the note. "_s + editFailureReason(error);
}

QCoro::Task<bool> ChatDetailLinks::unlinkReference(QUuid referenceId)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    setEntryReferenceError(std::nullopt);
    const auto found = std::find_if(m_entryReferences.cbegin(), m_entryReferences.cend(),
                                    [&referenceId](const EntryReference &reference) { return reference.id == referenceId; });
    std::optional<EntryReference> removed;
    // Worked out while `found` is still valid, since `setEntryReferences` replaces the list it
    // points into. Removing b from a, b, c gives place 1 and shows a, c. For an unknown id the
    // place equals the list's size and is not used, because `removed` stays empty; the backend is
    // still asked to delete it.
    const qsizetype place = found - m_entryReferences.cbegin();
    if (found != m_entryReferences.cend()) {
        removed = *found;
        QList<EntryReference> remaining = m_entryReferences;
        remaining.removeAt(place);
        setEntryReferences(std::move(remaining));
    }
    try {
        QCoro::Task<> removing = m_page.m_manualEdits.removeLink(referenceId);
        co_await std::move(removing);
    } catch (...) {
        linksLog().warning(u"", u"unlink failed: "_s + describeError(std::current_exception()));
        // Only this link returns, at its old place: links removed or added meanwhile stay as they are now.
        QList<EntryReference> references = m_entryReferences;
        if (removed && putBackRemoved(references, *removed, place, sameReference))
            setEntryReferences(std::move(references));
        setEntryReferenceError(u"Couldn't remove the link. "_s + editFailureReason(std::current_exception()));
        co_return false;
    }
    m_page.announceEntriesChanged();
    co_return true;
}

QList<MacLinkedNote> ChatDetailLinks::linkedNotes() const
{
    QList<MacLinkedNote> linked;
    for (const EntryReference &reference : m_entryReferences) {
        // The note may stand at either end of a link, so the end that is not this note is picked.
        // On note A, both A to B and B to A give B. A link whose other note is still unknown gives
        // no row until its lookup arrives.
        const QUuid other = reference.sourceEntryId == m_page.entry().id ? reference.targetEntryId : reference.sourceEntryId;
        const auto known = m_referencedEntries.constFind(other);
        if (known != m_referencedEntries.cend())
            linked.append(MacLinkedNote{reference.id, *known});
    }
    return linked;
}

void ChatDetailLinks::removeLink(const MacLinkedNote &link)
{
    // The id is copied into the coroutine, so `link` need not outlive this call. The result is
    // dropped; a failed removal shows through `entryReferenceError` instead.
    fireAndForget(unlinkReference(link.referenceId), QStringLiteral("RemoveLink"));
}

} // namespace quorvel
