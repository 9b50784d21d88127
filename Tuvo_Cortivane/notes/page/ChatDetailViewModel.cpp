/*
 * Builds the page model from given or app-wide services, keeps the note and announces its changes.
 * Services that may not be needed, such as the player and the actions, are resolved on first use
 * and then kept. The note is replaced whole through setEntry, so views hear of each new version by
 * one signal. A summary edit shows the usual path of a write: hold the model, await the service,
 * change a copy of the current note, set it, then tell the rest of the app.
 */
#include "ChatDetailViewModel.h"

#include "MacEntryActionsModel.h"
#include "MacExtrasInFlight.h"

#include "editing/EntryActionService.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "editing/OwedEdits.h"
#include "gateway/SupabaseService.h"
#include "sharing/CollaborationService.h"
#include "support/NotificationCenter.h"
#include "support/TextRules.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

QString toString(ChatDetailActionSheet sheet)
{
    switch (sheet) {
    case ChatDetailActionSheet::editSummary:
        return u"editSummary"_s;
    case ChatDetailActionSheet::translateOther:
        return u"translateOther"_s;
    case ChatDetailActionSheet::shareCollaborator:
        return u"shareCollaborator"_s;
    case ChatDetailActionSheet::shareLink:
        return u"shareLink"_s;
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

// Compares with toString, so the spellings stand in one place. The match is exact and
// case-sensitive; "sharelink" gives nullopt. A new sheet has to be added to this list as well as
// to the switch, or its text will not parse.
std::optional<ChatDetailActionSheet> parseChatDetailActionSheet(QStringView text)
{
    for (ChatDetailActionSheet sheet : {ChatDetailActionSheet::editSummary, ChatDetailActionSheet::translateOther,
                                        ChatDetailActionSheet::shareCollaborator, ChatDetailActionSheet::shareLink}) {
        if (text == toString(sheet))
            return sheet;
    }
    return std::nullopt;
}

std::shared_ptr<ChatDetailViewModel> ChatDetailViewModel::create(JournalEntry entry)
{
    return create(std::move(entry), Collaborators{});
}

std::shared_ptr<ChatDetailViewModel> ChatDetailViewModel::create(JournalEntry entry, Collaborators collaborators)
{
    // make_shared needs a public constructor, so that one takes a Passkey, whose name is private
    // to this class. Shared ownership is required: the writes call shared_from_this(), which
    // throws without it.
    return std::make_shared<ChatDetailViewModel>(Passkey{}, std::move(entry), std::move(collaborators));
}

// A collaborator left null falls back to the shared service; m_actions and m_tuvoActions may stay
// null until their getters run. The services are held by reference or raw pointer and not owned
// here, so they must outlive the page. The default functions ask their service at each call and
// therefore follow a change of user.
ChatDetailViewModel::ChatDetailViewModel(Passkey, JournalEntry entry, Collaborators collaborators)
    : m_manualEdits(collaborators.manualEdits ? *collaborators.manualEdits : EntryManualEditService::shared())
    , m_actions(collaborators.actions)
    , m_edits(collaborators.edits ? *collaborators.edits : EntryEditService::shared())
    , m_tuvoActions(collaborators.tuvoActions)
    , m_clock(collaborators.clock ? *collaborators.clock : Clock::system())
    , m_notifications(collaborators.notifications ? *collaborators.notifications : NotificationCenter::shared())
    , m_extrasInFlight(collaborators.extrasInFlight ? *collaborators.extrasInFlight : MacExtrasInFlight::shared())
    , m_owed(collaborators.owedEdits ? *collaborators.owedEdits : OwedEdits::shared())
    , m_composerDrafts(collaborators.composerDrafts)
    , m_currentUserId(collaborators.currentUserId ? std::move(collaborators.currentUserId)
                                                  : [] { return SupabaseService::shared().currentUserId(); })
    , m_sharedWithMe(collaborators.sharedWithMe ? std::move(collaborators.sharedWithMe)
                                                : [] { return CollaborationService::shared().sharedWithMe(); })
    , m_playerCollaborators(std::move(collaborators.player))
    , m_backend(std::move(collaborators.backend))
    , m_entry(entry)
{
    // Both signals are passed on as one, without checking which note they concern, so a view has
    // to read extrasInFlight() or isTranslating() again.
    connect(&m_extrasInFlight, &MacExtrasInFlight::makingChanged, this, &ChatDetailViewModel::extrasInFlightChanged);
    connect(&m_extrasInFlight, &MacExtrasInFlight::translatingChanged, this, &ChatDetailViewModel::extrasInFlightChanged);
    m_backend.fillFromApp([this]() -> EntryActionService & { return actions(); });
    m_handoff.watchHandoffActions();
    // What the backend has not taken yet is what the user last typed: the editors show it, and this page
    // writes it from now on.
    m_autosave.takeOwedEdits();
}

// The last shared pointer is gone by now and shared_from_this() would throw, so no write that
// holds the model can be started from here.
ChatDetailViewModel::~ChatDetailViewModel()
{
    // Pending debounces and the notice's clearing end with the page; writes that started hold the model
    // until they end, so none is running here.
    m_autosave.cancelPendingSaves();
    m_composerState.cancelNoticeClearing();
    // From here the owed edits send what this page could not.
    m_owed.release(m_entry.id);
}

std::optional<QUuid> ChatDetailViewModel::currentUserId() const
{
    return m_currentUserId();
}

// Made on first use and then kept, which fits the CONSTANT property that QML reads. As a QObject
// child it is deleted by the base destructor, after this class's own members are gone.
MacNotePlayer &ChatDetailViewModel::player()
{
    if (!m_player)
        m_player = new MacNotePlayer(m_playerCollaborators.value_or(MacNotePlayer::appCollaborators()), this);
    return *m_player;
}

EntryActionService &ChatDetailViewModel::actions()
{
    if (!m_actions)
        m_actions = &EntryActionService::shared();
    return *m_actions;
}

MacEntryActionsModel &ChatDetailViewModel::tuvoActions()
{
    if (!m_tuvoActions) {
        m_tuvoActions = new MacEntryActionsModel(m_entry.id, this);
        // The constructor's call may have come before there was a model to watch, so it is
        // repeated once m_tuvoActions is set.
        m_handoff.watchHandoffActions();
    }
    return *m_tuvoActions;
}

// The signal also notifies isOwner, canEdit and canEditBody. A reference from entry() shows the
// new note afterwards, but iterators into its old lists must not be kept across this call.
void ChatDetailViewModel::setEntry(JournalEntry entry)
{
    m_entry = std::move(entry);
    Q_EMIT entryChanged();
}

void ChatDetailViewModel::setSelectedTab(MacNoteTab tab)
{
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

QString ChatDetailViewModel::summaryLanguageText() const
{
    // No language, meaning the original is shown, reaches QML as an empty string.
    return m_translation.summaryLanguage().value_or(QString());
}

QString ChatDetailViewModel::entryReferenceErrorText() const
{
    return m_links.entryReferenceError().value_or(QString());
}

// With the texts "Note", " more " and " ", the result holds just "more"; fewer than two texts give
// an empty list.
QStringList ChatDetailViewModel::followUpTexts() const
{
    QStringList texts;
    if (m_entry.allRawContent.size() < 2)
        return texts;
    // The first text is the note's own.
    for (qsizetype i = 1; i < m_entry.allRawContent.size(); ++i) {
        const QString trimmed = trimmedWhitespaceAndNewlines(m_entry.allRawContent.at(i));
        if (!trimmed.isEmpty())
            texts.append(trimmed);
    }
    return texts;
}

QCoro::Task<> ChatDetailViewModel::updateSummary(QString text)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    QCoro::Task<> saving = m_edits.saveSummary(m_entry.id, text);
    // An error leaves the coroutine here, before the note is touched.
    co_await std::move(saving);
    // Copied after the wait, so changes made to the note while the summary was being saved are
    // kept.
    JournalEntry changed = m_entry;
    changed.aiSummary = text;
    changed.liveSummary.reset();
    changed.updatedAt = m_clock.now();
    setEntry(std::move(changed));
    announceEntriesChanged();
}

// Call it after the note has been set, as the writes do, so an observer that reads the page finds
// the new state.
void ChatDetailViewModel::announceEntriesChanged()
{
    m_notifications.post(u"JournalEntriesRefreshed"_s);
    m_notifications.post(u"EntriesUpdated"_s);
}

} // namespace quorvel
