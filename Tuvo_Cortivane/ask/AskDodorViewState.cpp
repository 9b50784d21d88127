/*
 * Turns the state of one chat model into what an Ask screen shows and passes the screen's actions
 * back to that model. The texts are worked out from the current model on each read, with wording
 * for the case of no model, so a view learns of changes through the signals that setVm emits or
 * wires to the model. The model and the seed prompt have to be set before appear() runs, or that
 * call sends no seed question.
 */
#include "AskDodorViewState.h"

#include "EntryOpenRequest.h"
#include "MainWindowRequests.h"
#include "support/NotificationCenter.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

AskDodorViewState::AskDodorViewState(QObject *parent)
    : QObject(parent)
{
}

void AskDodorViewState::setVm(AskDodorViewModel *vm)
{
    if (m_vm == vm)
        return;
    // The old model can live on, as this object doesn't own it; without the disconnect its changes
    // would still scroll and refresh a view that now shows another chat.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_vm = vm;
    if (vm) {
        AskMessageListModel *list = vm->messageList();
        const auto scroll = [this] { Q_EMIT scrollToEndRequested(); };
        const auto state = [this] { Q_EMIT stateChanged(); };
        m_connections << connect(list, &QAbstractItemModel::rowsInserted, this, scroll)
                      << connect(list, &QAbstractItemModel::rowsRemoved, this, scroll)
                      << connect(list, &QAbstractItemModel::dataChanged, this, scroll)
                      << connect(list, &QAbstractItemModel::modelReset, this, scroll)
                      << connect(list, &AskMessageListModel::countChanged, this, state)
                      << connect(vm, &AskDodorViewModel::draftChanged, this, state)
                      << connect(vm, &AskDodorViewModel::isStreamingChanged, this, state)
                      << connect(vm, &AskDodorViewModel::projectNameChanged, this, &AskDodorViewState::textsChanged);
    }
    // Sent for a null model too, so that bindings fall back to the texts and the disabled buttons
    // of no model.
    Q_EMIT vmChanged();
    Q_EMIT textsChanged();
    Q_EMIT stateChanged();
}

void AskDodorViewState::setSeedPrompt(const QString &prompt)
{
    if (m_seedPrompt == prompt)
        return;
    m_seedPrompt = prompt;
    Q_EMIT seedPromptChanged();
}

QString AskDodorViewState::scope() const
{
    if (!m_vm)
        return u"everything"_s;
    // A project wins over pinned notes: a chat that has both counts as "project".
    if (m_vm->projectId())
        return u"project"_s;
    return m_vm->pinnedEntryIds().isEmpty() ? u"everything"_s : u"pinned"_s;
}

QString AskDodorViewState::navigationTitle() const
{
    if (m_vm && m_vm->projectName())
        return u"Ask · "_s + *m_vm->projectName();
    return u"Ask"_s;
}

QString AskDodorViewState::projectHeaderName() const
{
    return m_vm && m_vm->projectName() ? *m_vm->projectName() : u"This project"_s;
}

QString AskDodorViewState::bannerText() const
{
    const int count = m_vm ? m_vm->pinnedCount() : 0;
    // A count of 1 gives "1 note"; 0 and 3 give "0 notes" and "3 notes".
    return u"Asking about %1 note%2 from your map"_s.arg(count).arg(count == 1 ? QString() : u"s"_s);
}

QString AskDodorViewState::emptyTitle() const
{
    if (scope() != u"project")
        return u"Ask your Cortivane"_s;
    // m_vm can't be null here, since scope() gives "project" only with a model.
    return u"Ask about "_s + (m_vm->projectName() ? *m_vm->projectName() : u"this project"_s);
}

QString AskDodorViewState::emptyLine() const
{
    if (scope() == u"project")
        return u"Tuvo answers from this project's notes, meetings, and tasks only — nothing from your other projects."_s;
    return u"Tuvo answers from your own notes, meetings, and tasks — decisions you made, things people said, what's on your plate."_s;
}

QStringList AskDodorViewState::seedPrompts() const
{
    if (scope() == u"project")
        return {u"What did we decide here?"_s, u"What's still open on this?"_s, u"Summarize where this stands"_s};
    return {u"What did I decide about pricing?"_s, u"What's still open from this week's meetings?"_s,
            u"Summarize where each of my projects stands"_s};
}

bool AskDodorViewState::canSend() const
{
    if (!m_vm || m_vm->isStreaming())
        return false;
    // Only spaces and tabs count as blank here; the model's own send also drops line breaks.
    for (const QChar c : m_vm->draft()) {
        // The first other character decides: two spaces and an "a" give true at the third
        // character, and an empty draft never enters the loop.
        if (c != u' ' && c != u'\t')
            return true;
    }
    return false;
}

bool AskDodorViewState::newChatEnabled() const
{
    return m_vm && !m_vm->messages().isEmpty() && !m_vm->isStreaming();
}

void AskDodorViewState::appear()
{
    if (m_vm && !m_vm->messages().isEmpty())
        Q_EMIT scrollToEndRequested();
    // With no prompt or no model the flag stays false, so a later call can still send the
    // question.
    if (m_seedPrompt.isEmpty() || m_seedSent || !m_vm)
        return;
    // Set before the chat starts, so an appear() that comes in meanwhile can't send the question
    // again. It is not cleared afterwards: one object sends one seed question, even if the prompt
    // changes.
    m_seedSent = true;
    Q_EMIT seedSentChanged();
    m_vm->startNewChatWith(m_seedPrompt);
}

void AskDodorViewState::send()
{
    if (m_vm)
        m_vm->sendDraft();
}

void AskDodorViewState::sendPrompt(const QString &prompt)
{
    if (!m_vm)
        return;
    // Goes through the draft, the same path as typed text, and so replaces what the draft held.
    m_vm->setDraft(prompt);
    m_vm->sendDraft();
}

void AskDodorViewState::copyMessage(const QString &content)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(content);
    }
    if (m_vm)
        m_vm->showToast(u"Copied"_s);
}

void AskDodorViewState::openSource(const QString &entryId)
{
    // Text that is no UUID parses to the null id, and then nothing is posted.
    const QUuid id = QUuid::fromString(entryId);
    if (id.isNull())
        return;
    NotificationCenter &center = m_notifications ? *m_notifications : NotificationCenter::shared();
    center.post(MainWindowRequests::openEntry, nullptr,
                MainWindowRequests::withPayload(QVariant::fromValue(EntryOpenRequest{id, std::nullopt})));
    // The open request is already posted at this point; only a chat with a project also asks its
    // view to close.
    if (m_vm && m_vm->projectId())
        Q_EMIT dismissRequested();
}

} // namespace quorvel
