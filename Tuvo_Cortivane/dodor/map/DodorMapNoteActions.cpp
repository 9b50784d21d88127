/*
 * Handles what a user does with notes on the map: selecting several, opening one, copying them as
 * Markdown and asking about them. The selection is a set of ids that is looked up in the current
 * nodes when an action runs. Opening and asking post requests to a notification centre, while
 * copying fetches the full entries first and reports its outcome as a status message.
 */
#include "DodorMapViewModel.h"

#include "EntryOpenRequest.h"
#include "MainWindowRequests.h"
#include "notes/JournalEntry.h"
#include "NoteMarkdownExport.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <algorithm>

namespace quorvel {

namespace {

NotificationCenter &noteActionCentre(NotificationCenter *given)
{
    return given ? *given : NotificationCenter::shared();
}

// Nodes whose id is not a UUID are left out, so the result can be shorter than the input or empty.
QList<QUuid> noteActionUuids(const QList<DodorMapNode> &nodes)
{
    QList<QUuid> ids;
    for (const DodorMapNode &each : nodes) {
        if (const std::optional<QUuid> id = parseUuidText(each.id))
            ids.append(*id);
    }
    return ids;
}

// 1 of 1 gives "Copied 1 note", 3 of 3 gives "Copied 3 notes" and 2 of 3 gives "Copied 2 of 3
// notes".
QString copiedNotesText(qsizetype received, qsizetype asked)
{
    if (received == asked)
        return QStringLiteral("Copied %1 note%2").arg(received).arg(received == 1 ? QString() : QStringLiteral("s"));
    return QStringLiteral("Copied %1 of %2 notes").arg(received).arg(asked);
}

} // namespace

// A node of another kind is treated like a missing one, so callers need a single check.
std::optional<DodorMapNode> DodorMapViewModel::documentNode(const QString &id) const
{
    std::optional<DodorMapNode> found = node(id);
    if (found && !found->isDocument())
        return std::nullopt;
    return found;
}

QList<DodorMapNode> DodorMapViewModel::selectedDocuments() const
{
    QList<DodorMapNode> nodes;
    for (const QString &id : m_selectedDocumentIds) {
        if (std::optional<DodorMapNode> found = node(id))
            nodes.append(std::move(*found));
    }
    std::stable_sort(nodes.begin(), nodes.end(), [](const DodorMapNode &a, const DodorMapNode &b) {
        // Newest first, with undated notes at the end. Two undated notes count as equal, which
        // keeps the ordering consistent as the sort requires.
        if (!a.timestamp || !b.timestamp)
            return a.timestamp.has_value() && !b.timestamp.has_value();
        return *a.timestamp > *b.timestamp;
    });
    return nodes;
}

void DodorMapViewModel::toggleDocument(const QString &id)
{
    if (!documentNode(id))
        return;
    // remove() tells whether the id was there: if so it is now deselected, otherwise it gets
    // added.
    if (!m_selectedDocumentIds.remove(id))
        m_selectedDocumentIds.insert(id);
    Q_EMIT selectionChanged();
    syncSelectedNode();
}

// One selected document also becomes the selected node. With none left, the selected node is
// cleared only if it is a document, so a selected project stays. With two or more it is left
// alone.
void DodorMapViewModel::syncSelectedNode()
{
    if (m_selectedDocumentIds.size() == 1)
        setSelectedNodeId(*m_selectedDocumentIds.cbegin());
    else if (m_selectedDocumentIds.isEmpty() && m_selectedNodeId && documentNode(*m_selectedNodeId))
        setSelectedNodeId(std::nullopt);
}

void DodorMapViewModel::open(const QString &id)
{
    const std::optional<DodorMapNode> found = node(id);
    if (found && found->isDocument()) {
        openDocument(id);
        return;
    }
    // A project, or an id that is not on the map, is opened as itself; other nodes open the
    // project they belong to.
    const QString project = (!found || found->isProject()) ? id : found->kind.parentId;
    const std::optional<QUuid> projectId = parseUuidText(project);
    if (!projectId)
        return;
    noteActionCentre(m_services.notifications)
        .post(MainWindowRequests::openProject, nullptr, MainWindowRequests::withPayload(QVariant::fromValue(*projectId)));
}

// A handler in onOpenDocument takes the place of the request and gets the id as it is, UUID or
// not.
void DodorMapViewModel::openDocument(const QString &id)
{
    if (onOpenDocument) {
        onOpenDocument(id);
        return;
    }
    const std::optional<QUuid> entryId = parseUuidText(id);
    if (!entryId)
        return;
    noteActionCentre(m_services.notifications)
        .post(MainWindowRequests::openEntry, nullptr,
              MainWindowRequests::withPayload(QVariant::fromValue(EntryOpenRequest{*entryId, std::nullopt})));
}

void DodorMapViewModel::startCopySelectedNotes()
{
    fireAndForget(copySelectedNotes(), QStringLiteral("DodorMap"));
}

QCoro::Task<> DodorMapViewModel::copySelectedNotes()
{
    QList<QUuid> ids = noteActionUuids(selectedDocuments());
    if (ids.isEmpty())
        co_return;
    // Counted before the list is moved into the fetch, for the "2 of 3" message at the end.
    const qsizetype asked = ids.size();
    const quint64 epoch = m_userEpoch;
    QPointer<DodorMapViewModel> self(this);
    std::optional<QList<JournalEntry>> notes;
    try {
        notes = co_await m_services.fetchEntries(std::move(ids));
    } catch (...) {
    }
    // Notes of an account that has since signed out never reach the clipboard.
    if (!self || epoch != m_userEpoch)
        co_return;
    // No list means that the fetch threw; an empty list means that it worked but found no notes.
    // Each has its own message, and both leave the clipboard as it was.
    if (!notes) {
        setStatusMessageText(copyFailedText);
        co_return;
    }
    if (notes->isEmpty()) {
        setStatusMessageText(copyEmptyText);
        co_return;
    }
    QStringList blocks;
    for (const JournalEntry &note : std::as_const(*notes))
        blocks.append(noteMarkdownExport(note));
    QClipboard *clipboard = m_services.clipboard ? m_services.clipboard : QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(blocks.join(QStringLiteral("\n\n---\n\n")));
    setStatusMessageText(copiedNotesText(notes->size(), asked));
}

void DodorMapViewModel::askAboutSelection()
{
    const QList<QUuid> ids = noteActionUuids(selectedDocuments());
    if (ids.isEmpty())
        return;
    noteActionCentre(m_services.notifications)
        .post(MainWindowRequests::openAskWithEntries, nullptr, MainWindowRequests::withPayload(QVariant::fromValue(ids)));
}

} // namespace quorvel
