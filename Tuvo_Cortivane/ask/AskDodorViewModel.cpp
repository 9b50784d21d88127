/*
 * Runs one chat: a draft becomes a question row and an empty answer row, the service's callbacks
 * fill the answer, and the outcome is settled as text, a removed row or a failure. The work is
 * done in coroutines, which the void functions at the end start for QML. m_isStreaming admits one
 * reply at a time. Since a chat can be dropped or destroyed while a service call is awaited, the
 * code after such a call first checks a QPointer and m_abandoned before it touches the chat.
 */
#include "AskDodorViewModel.h"

#include "AskFailureText.h"

#include "gateway/LoadFailure.h"

#include "assistant/DodorAnswerFormatting.h"
#include "assistant/DodorChatError.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/TextRules.h"
#include "support/UuidText.h"
#include "tasks/TaskReorder.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Picks out the tools that create data. Once one was reported, a failed reply can't be retried,
// because a second run could create the same note or task again.
bool isAskWritingTool(const QString &tool)
{
    return tool == u"create_task" || tool == u"create_text_entry";
}

} // namespace

AskDodorViewModel::AskDodorViewModel(std::optional<QUuid> projectId, std::optional<QString> projectName,
                                     QSet<QUuid> pinnedEntryIds, std::optional<QString> ownerAccountId,
                                     AskDodorServices services, QObject *parent)
    : QObject(parent)
    , m_projectId(projectId)
    , m_projectName(std::move(projectName))
    , m_pinnedEntryIds(std::move(pinnedEntryIds))
    , m_scope(AskSessionScope::make(m_projectId, m_pinnedEntryIds))
    , m_ownerAccountId(std::move(ownerAccountId))
    , m_services(std::move(services))
{
    // send(), addTask() and the toast timer use the clock without a null check.
    Q_ASSERT(m_services.clock);
}

AskDodorViewModel::~AskDodorViewModel() = default;

// Replaces the rows as a whole without calling persist, unlike clearConversation().
void AskDodorViewModel::restore(const QList<ChatMessage> &messages, const QHash<QUuid, QList<DodorChatSource>> &sources)
{
    m_list.resetTo(messages, sources);
}

QString AskDodorViewModel::projectIdText() const
{
    // The QML property is a plain string and can't carry nullopt, so a chat without a project
    // reads as empty.
    return m_projectId ? lowerText(*m_projectId) : QString();
}

void AskDodorViewModel::updateProjectName(const std::optional<QString> &name)
{
    if (m_projectName == name)
        return;
    m_projectName = name;
    Q_EMIT projectNameChanged();
}

void AskDodorViewModel::setDraft(const QString &draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void AskDodorViewModel::setStreaming(bool streaming)
{
    if (m_isStreaming == streaming)
        return;
    m_isStreaming = streaming;
    Q_EMIT isStreamingChanged();
}

void AskDodorViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void AskDodorViewModel::setStatus(std::optional<DodorChatStatus> status)
{
    if (m_status == status)
        return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

// Searches anew for each piece of text and again after the wait in send(), since a row number kept
// across a suspension could be out of date. -1 means that the message is not in the list.
qsizetype AskDodorViewModel::rowOf(const QUuid &id) const
{
    const QList<ChatMessage> &list = messages();
    for (qsizetype row = 0; row < list.size(); ++row) {
        if (list.at(row).id == id)
            return row;
    }
    return -1;
}

QTimeZone AskDodorViewModel::zone() const
{
    return m_services.zone.value_or(QTimeZone::systemTimeZone());
}

void AskDodorViewModel::applyStatus(const std::optional<DodorChatStatus> &status)
{
    if (m_abandoned)
        return;
    setStatus(status);
    // Set here and reset only by send(), so a later status, or none, does not erase that a writing
    // tool was at work.
    if (status && isAskWritingTool(status->tool))
        m_replyWroteSomething = true;
}

void AskDodorViewModel::appendDelta(const QString &text)
{
    if (m_abandoned)
        return;
    const qsizetype row = rowOf(m_replyId);
    if (row < 0)
        return;
    // messages() gives read-only access, so a copy is changed and handed back through replace().
    ChatMessage message = messages().at(row);
    message.content += text;
    message.failure.reset();
    m_list.replace(row, message);
}

QCoro::Task<> AskDodorViewModel::send(bool resending)
{
    // A draft of blanks trims to nothing and is not sent. During a reply the draft survives, as
    // this return comes before it is cleared.
    const QString text = trimmedWhitespaceAndNewlines(m_draft);
    if (text.isEmpty() || m_isStreaming)
        co_return;
    setDraft(QString());
    setErrorMessage(std::nullopt);
    if (m_services.reportQuestion)
        m_services.reportQuestion(m_projectId.has_value(), pinnedCount());

    // Collected before the rows below are appended, so the empty answer does not travel as
    // history. Messages that carry a failure are left out.
    QList<ChatMessage> history;
    for (const ChatMessage &message : messages()) {
        if (!message.failure)
            history.append(message);
    }
    const QDateTime now = m_services.clock->now();
    // On a resend the question's row is still in the list from the first attempt, and another
    // append would show it twice.
    if (!resending)
        m_list.append({QUuid::createUuid(), u"user"_s, text, now, std::nullopt});
    const QUuid replyId = QUuid::createUuid();
    m_list.append({replyId, u"assistant"_s, QString(), now, std::nullopt});
    // appendDelta() finds its row by this id, so it has to be in place before the request can call
    // back.
    m_replyId = replyId;
    m_replyWroteSomething = false;
    setStreaming(true);

    // The callbacks hold this pointer and not a bare this, because the request may still call them
    // after the chat is gone.
    QPointer<AskDodorViewModel> self(this);
    std::optional<DodorChatReply> reply;
    std::exception_ptr error;
    try {
        // An empty set of pinned entries is passed on as nullopt.
        AskDodorServices::Question question{text, history, m_projectId, m_projectName,
                                            m_pinnedEntryIds.isEmpty() ? std::nullopt : std::optional(m_pinnedEntryIds)};
        reply = co_await m_services.stream(
            std::move(question),
            [self](const std::optional<DodorChatStatus> &status) {
                if (self)
                    self->applyStatus(status);
            },
            [self](const QString &piece) {
                if (self)
                    self->appendDelta(piece);
            },
            QPointer<QObject>(m_streamOwner.get()));
    } catch (...) {
        // Only kept here: the error is turned into a failure further down, after the check that
        // the chat still exists.
        error = std::current_exception();
    }
    // A dropped chat writes and shows nothing more.
    if (!self || self->m_abandoned)
        co_return;

    const qsizetype row = rowOf(replyId);
    if (reply) {
        if (!reply->sources.isEmpty())
            m_list.setSources(replyId, reply->sources);
        // A reply that ended without any text leaves no blank row behind. Its row is removed and
        // the sentence shows as the chat's error, so there is no failed message for retry() to
        // pick up.
        if (row >= 0 && messages().at(row).content.isEmpty()) {
            m_list.remove(row);
            setErrorMessage(noAnswerSentence);
        }
    } else if (row >= 0) {
        ChatMessage failed = messages().at(row);
        // The tool may have done its work before the reply broke off, so the failure is marked
        // false for retryable and retry() returns early on it.
        if (m_replyWroteSomething) {
            failed.failure = ChatMessageFailure{mayAlreadyExistSentence, false};
        } else {
            // Rethrowing is how the type inside an exception_ptr is learned. A DodorChatError
            // decides for itself; other errors stay retryable.
            bool retryable = true;
            try {
                std::rethrow_exception(error);
            } catch (const DodorChatError &chatError) {
                retryable = chatError.isRetryable();
            } catch (...) {
            }
            failed.failure = ChatMessageFailure{askFailureText(error), retryable};
        }
        m_list.replace(row, failed);
    }
    // The rows have their final form by now, so a full answer, an empty one and a failed one all
    // reach persist.
    if (m_services.persist)
        m_services.persist(*this);
    setStreaming(false);
    setStatus(std::nullopt);
}

QCoro::Task<> AskDodorViewModel::retry()
{
    if (m_isStreaming || messages().isEmpty())
        co_return;
    // A reference into the list, not to be used after the remove() below.
    const ChatMessage &last = messages().last();
    if (!last.failure || !last.failure->retryable)
        co_return;
    QString question;
    bool found = false;
    // With a question in row 0 and its failed answer in row 1 the search starts at 2 - 2 = 0 and
    // finds the question. A lone failed answer starts it at -1, so nothing is found and the answer
    // stays.
    for (qsizetype row = messages().size() - 2; row >= 0; --row) {
        if (messages().at(row).role == u"user") {
            question = messages().at(row).content;
            found = true;
            break;
        }
    }
    if (!found)
        co_return;
    m_list.remove(messages().size() - 1);
    // send() takes its text from the draft, so the question has to be put there first. Passing
    // true keeps it from being appended again.
    setDraft(question);
    co_await send(true);
}

void AskDodorViewModel::clearConversation()
{
    // The running reply still needs its row, so clearing is refused until it ends.
    if (m_isStreaming)
        return;
    m_list.resetTo({}, {});
    setErrorMessage(std::nullopt);
    if (m_services.persist)
        m_services.persist(*this);
}

QCoro::Task<> AskDodorViewModel::startNewChat(QString prompt)
{
    // The prompt is not lost while a reply runs: it waits in the draft, and the current
    // conversation stays as it is.
    if (m_isStreaming) {
        setDraft(prompt);
        co_return;
    }
    clearConversation();
    setDraft(prompt);
    co_await send(false);
}

QCoro::Task<> AskDodorViewModel::saveAsNote(QUuid messageId)
{
    const qsizetype row = rowOf(messageId);
    if (row < 0)
        co_return;
    const ChatMessage message = messages().at(row);
    if (message.role != u"assistant" || message.failure || message.content.isEmpty())
        co_return;
    // Stays nullopt when no user message stands above the answer; the note is saved all the same.
    std::optional<QString> question;
    for (qsizetype before = row - 1; before >= 0; --before) {
        if (messages().at(before).role == u"user") {
            question = messages().at(before).content;
            break;
        }
    }
    // Pinned entries outrank the project: a chat with both is described by its pins, and the
    // createNote call below then passes no project id.
    DodorAnswerFormatting::NoteScope scope = DodorAnswerFormatting::NoteScope::everything();
    if (!m_pinnedEntryIds.isEmpty())
        scope = DodorAnswerFormatting::NoteScope::pinnedNotes(pinnedCount());
    else if (m_projectId)
        scope = DodorAnswerFormatting::NoteScope::project(m_projectName.value_or(u"this project"_s));
    const DodorAnswerFormatting::SavedNote note = DodorAnswerFormatting::savedNote(
        message.content, question, sourcesByMessage().value(message.id), scope,
        m_services.locale.value_or(QLocale()), zone());

    QPointer<AskDodorViewModel> self(this);
    std::exception_ptr error;
    try {
        co_await m_services.createNote(note.title, note.bodyMarkdown, note.summaryMarkdown,
                                       m_pinnedEntryIds.isEmpty() ? m_projectId : std::nullopt);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_abandoned)
        co_return;
    if (error) {
        setErrorMessage(u"Couldn't save note: "_s + loadFailureReason(error));
        co_return;
    }
    // Posted only after createNote finished without an error, so a listener that reloads does not
    // run ahead of the save.
    if (m_services.notifications)
        m_services.notifications->post(u"JournalEntriesRefreshed"_s);
    showToast(u"Saved as note"_s);
}

QCoro::Task<> AskDodorViewModel::addTask(QUuid messageId)
{
    // An unset callback, no current user or an unknown message each end the call without an error
    // text.
    const std::optional<QUuid> userId = m_services.currentUserId ? m_services.currentUserId() : std::nullopt;
    const qsizetype row = rowOf(messageId);
    if (!userId || row < 0)
        co_return;
    const QString content = messages().at(row).content;
    const std::optional<QString> title = DodorAnswerFormatting::stripMarkers(content);
    if (!title)
        co_return;

    JournalTask task;
    task.id = QUuid::createUuid();
    task.title = *title;
    // An answer that equals its title, such as a bare "Buy milk", gets no description, which would
    // only repeat it. Otherwise the description is made from the unstripped text.
    if (content != *title)
        task.description = graphemePrefix(content, 500);
    task.addedToTodoList = true;
    task.priority = TaskPriority::medium;
    task.order = 0;
    // The user's own day, as every other task writer keeps it.
    task.scheduledDate = TaskReorder::dayKey(m_services.clock->now(), zone());

    QPointer<AskDodorViewModel> self(this);
    std::exception_ptr error;
    try {
        co_await m_services.insertEntryTask(task, *userId);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->m_abandoned)
        co_return;
    if (error)
        setErrorMessage(u"Couldn't add task: "_s + loadFailureReason(error));
    else
        showToast(u"Added to today's actions"_s);
}

void AskDodorViewModel::showToast(const QString &text)
{
    if (m_actionToast != text) {
        m_actionToast = text;
        Q_EMIT actionToastChanged();
    }
    fireAndForget(clearToastLater(text), u"AskToast"_s);
}

// The text is taken by value because the coroutine runs on after the caller's string may be gone.
QCoro::Task<> AskDodorViewModel::clearToastLater(QString text)
{
    QPointer<AskDodorViewModel> self(this);
    co_await m_services.clock->sleep(std::chrono::seconds(2));
    // A newer toast keeps its own two seconds.
    if (!self || self->m_actionToast != text)
        co_return;
    self->m_actionToast.reset();
    Q_EMIT self->actionToastChanged();
}

void AskDodorViewModel::abandon()
{
    // Set before the owner is destroyed: should the abort resume send() or call back at once, that
    // code must already find the chat abandoned.
    m_abandoned = true;
    m_streamOwner.reset();
}

void AskDodorViewModel::sendDraft()
{
    // QML can't await a coroutine, so the task is handed off here. The guards inside send() still
    // apply, and a call during a reply does nothing.
    fireAndForget(send(false), u"AskSend"_s);
}

void AskDodorViewModel::retryLast()
{
    fireAndForget(retry(), u"AskRetry"_s);
}

void AskDodorViewModel::startNewChatWith(const QString &prompt)
{
    fireAndForget(startNewChat(prompt), u"AskNewChat"_s);
}

void AskDodorViewModel::saveMessageAsNote(const QString &messageId)
{
    // Malformed text becomes a null QUuid, and saveAsNote() returns unless a row has that id.
    fireAndForget(saveAsNote(QUuid::fromString(messageId)), u"AskSaveNote"_s);
}

void AskDodorViewModel::addTaskFromMessage(const QString &messageId)
{
    fireAndForget(addTask(QUuid::fromString(messageId)), u"AskAddTask"_s);
}

} // namespace quorvel
