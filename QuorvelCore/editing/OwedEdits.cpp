#include "editing/OwedEdits.h"

#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "backend/RealtimeClient.h"
#include "editing/AccountDraftStore.h"
#include "editing/EntryActionService.h"
#include "editing/EntryManualEditError.h"
#include "editing/EntryManualEditService.h"
#include "gateway/SupabaseService.h"
#include "notes/NoteRowGateway.h"
#include "support/ErrorDescription.h"
#include "support/ExitWork.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &owedLog()
{
    static const Logger log(u"OwedEdits"_s);
    return log;
}

// A write that changed no row: the note is gone, or the user may no longer change it.
bool mayBeGone(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EntryManualEditError &edit) {
        return edit.kind() == EntryManualEditErrorKind::notFound;
    } catch (const BackendError &backend) {
        return backend.kind() == BackendErrorKind::noRowChanged;
    } catch (...) {
        return false;
    }
}

QCoro::Task<bool> sharedNoteExists(QUuid noteId)
{
    NoteRowGateway notes(SupabaseService::shared());
    QCoro::Task<std::optional<JournalEntry>> loading = notes.fetchEntryIfPresent(noteId);
    const std::optional<JournalEntry> entry = co_await std::move(loading);
    co_return entry.has_value();
}

QCoro::Task<> sharedTitle(QUuid noteId, Json value)
{
    QCoro::Task<> writing = EntryManualEditService::shared().updateTitle(noteId, QString::fromStdString(value.get<std::string>()));
    co_await std::move(writing);
}

QCoro::Task<> sharedBody(QUuid noteId, Json value)
{
    QCoro::Task<> writing = EntryManualEditService::shared().updateText(noteId, QString::fromStdString(value.get<std::string>()));
    co_await std::move(writing);
}

QCoro::Task<> sharedExtra(ArtifactKind kind, QUuid noteId, Json value)
{
    const QString text = QString::fromStdString(value.get<std::string>());
    EntryArtifactWrite write = kind == ArtifactKind::email     ? EntryArtifactWrite::email(text)
                               : kind == ArtifactKind::handoff ? EntryArtifactWrite::handoff(text)
                                                               : EntryArtifactWrite::linkedIn(text);
    QCoro::Task<> saving = EntryActionService::shared().save(std::move(write), noteId);
    co_await std::move(saving);
}

} // namespace

QString OwedEdits::extra(ArtifactKind kind)
{
    return u"extra."_s + toString(kind);
}

OwedEdits::OwedEdits(AccountDraftStore &store, Clock &clock, NoteExists noteExists, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
    , m_noteExists(std::move(noteExists))
{
    refreshFailing();
}

OwedEdits::~OwedEdits() = default;

OwedEdits &OwedEdits::shared()
{
    static OwedEdits *const instance = [] {
        auto *owed = new OwedEdits(AccountDraftStore::owedEdits(), Clock::system(), &sharedNoteExists);
        owed->setSender(title, &sharedTitle);
        owed->setSender(body, &sharedBody);
        for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff})
            owed->setSender(extra(kind), [kind](QUuid noteId, Json value) { return sharedExtra(kind, noteId, std::move(value)); });
        owed->follow(SupabaseService::shared(), ExitWork::shared());
        // A note's lists read it again, so a row and a page opened from it show what the backend took.
        QObject::connect(owed, &OwedEdits::sentWithoutPage, owed, [](QUuid, const QString &field) {
            if (!field.startsWith(u"task."_s))
                NotificationCenter::shared().post(u"JournalEntriesRefreshed"_s);
        });
        owed->start();
        return owed;
    }();
    return *instance;
}

void OwedEdits::follow(SupabaseService &service, ExitWork &exit)
{
    connect(&service, &SupabaseService::currentUserIdChanged, this, &OwedEdits::start);
    connect(&service.client(), &BackendClient::answered, this, &OwedEdits::backendAnswered);
    connect(&service.client().realtime(), &RealtimeClient::connected, this, &OwedEdits::backendAnswered);
    // Quitting tries once more what is still owed; what is left stays on disk for the next start.
    exit.addStep(this, ExitWork::Kind::notePage, [this] { return retryNow(); });
}

void OwedEdits::setSender(const QString &field, Send send)
{
    m_senders[field] = std::move(send);
}

void OwedEdits::setExists(const QString &field, NoteExists exists)
{
    m_exists[field] = std::move(exists);
}

QString OwedEdits::keyOf(QUuid noteId, const QString &field)
{
    return lowerText(noteId) + u'/' + field;
}

void OwedEdits::owe(QUuid noteId, const QString &field, Json value)
{
    const QString key = keyOf(noteId, field);
    const std::optional<Json> before = m_store.value(key);
    const bool failedBefore = before && before->value("failed", false);
    if (before && before->contains("value") && (*before)["value"] == value)
        return;
    m_store.setValue(key, Json{{"value", std::move(value)}, {"failed", failedBefore}});
}

Json OwedEdits::oweFields(QUuid id, const QString &field, const Json &fields)
{
    Json merged = owed(id, field).value_or(Json::object());
    if (!merged.is_object())
        merged = Json::object();
    for (auto item = fields.begin(); item != fields.end(); ++item)
        merged[item.key()] = item.value();
    owe(id, field, merged);
    return merged;
}

void OwedEdits::taken(QUuid noteId, const QString &field, const Json &value)
{
    const QString key = keyOf(noteId, field);
    const std::optional<Json> entry = m_store.value(key);
    if (!entry)
        return;
    if (entry->contains("value") && (*entry)["value"] != value) {
        // A newer value is still owed; the backend answers, so it is no longer failing.
        m_store.setValue(key, Json{{"value", (*entry)["value"]}, {"failed", false}});
    } else {
        m_store.remove(key);
    }
    refreshFailing();
    if (!m_failing.isEmpty())
        return;
    m_nextDelay = firstRetry;
}

void OwedEdits::settle(QUuid noteId, const QString &field)
{
    const QString key = keyOf(noteId, field);
    if (!m_store.value(key))
        return;
    m_store.remove(key);
    refreshFailing();
}

void OwedEdits::failed(QUuid noteId, const QString &field, std::exception_ptr error)
{
    const QString key = keyOf(noteId, field);
    if (std::optional<Json> entry = m_store.value(key); entry && !entry->value("failed", false)) {
        (*entry)["failed"] = true;
        m_store.setValue(key, std::move(*entry));
    }
    owedLog().warning(u"⚠️"_s, u"A "_s + field + u" edit is still owed: "_s + describeError(error));
    m_lastAttempt = m_clock.monotonic();
    refreshFailing();
    if (error && mayBeGone(error))
        fireAndForget(checkGone(noteId, field), u"OwedEdits"_s);
    scheduleRetry();
}

std::optional<Json> OwedEdits::owed(QUuid noteId, const QString &field) const
{
    const std::optional<Json> entry = m_store.value(keyOf(noteId, field));
    if (!entry || !entry->contains("value"))
        return std::nullopt;
    return (*entry)["value"];
}

bool OwedEdits::hasOwed() const
{
    return !m_store.keys().isEmpty();
}

void OwedEdits::discardAll()
{
    m_store.clear();
    refreshFailing();
}

void OwedEdits::hold(QUuid noteId)
{
    ++m_holds[noteId];
}

void OwedEdits::release(QUuid noteId)
{
    auto held = m_holds.find(noteId);
    if (held == m_holds.end())
        return;
    if (--held.value() > 0)
        return;
    m_holds.erase(held);
    // The page is gone: what it could not save is sent from here.
    if (m_failing.contains(noteId))
        scheduleRetry();
}

void OwedEdits::start()
{
    refreshFailing();
    m_nextDelay = firstRetry;
    if (hasOwed())
        fireAndForget(retryNow(), u"OwedEdits"_s);
}

void OwedEdits::refreshFailing()
{
    QSet<QUuid> failing;
    for (const QString &key : m_store.keys()) {
        const std::optional<Json> entry = m_store.value(key);
        if (entry && entry->value("failed", false))
            failing.insert(QUuid::fromString(key.section(u'/', 0, 0)));
    }
    if (failing == m_failing)
        return;
    m_failing = std::move(failing);
    Q_EMIT changed();
}

void OwedEdits::scheduleRetry()
{
    if (m_retryScheduled || !hasOwed())
        return;
    m_retryScheduled = true;
    const Clock::Duration delay = m_nextDelay;
    m_nextDelay = std::min(m_nextDelay * 2, longestRetry);
    QPointer<OwedEdits> self(this);
    m_retryTimer = m_clock.singleShot(delay, [self] {
        if (!self)
            return;
        self->m_retryScheduled = false;
        // Queued: the retry may schedule the next timer, which must not replace this one inside its call.
        QMetaObject::invokeMethod(
            self, [self] { if (self) fireAndForget(self->retryNow(), u"OwedEdits"_s); }, Qt::QueuedConnection);
    });
}

void OwedEdits::backendAnswered()
{
    if (m_failing.isEmpty() || m_retrying)
        return;
    // Answers to the retries themselves do not start the next one at once.
    if (m_lastAttempt && m_clock.monotonic() - *m_lastAttempt < firstRetry)
        return;
    fireAndForget(retryNow(), u"OwedEdits"_s);
}

QCoro::Task<> OwedEdits::retryNow()
{
    if (m_retrying)
        co_return;
    m_retrying = true;
    m_lastAttempt = m_clock.monotonic();
    QPointer<OwedEdits> self(this);
    QSet<QUuid> asked;
    for (const QString &key : m_store.keys()) {
        const QUuid noteId = QUuid::fromString(key.section(u'/', 0, 0));
        const QString field = key.section(u'/', 1);
        if (m_holds.contains(noteId)) {
            if (!asked.contains(noteId)) {
                asked.insert(noteId);
                Q_EMIT retryDue(noteId);
            }
            continue;
        }
        const std::optional<Json> value = owed(noteId, field);
        if (!value || m_sending.contains(key) || !m_senders.count(field))
            continue;
        QCoro::Task<> sending = send(key, noteId, field, *value);
        co_await std::move(sending);
        if (!self)
            co_return;
    }
    m_retrying = false;
    if (!m_failing.isEmpty())
        scheduleRetry();
}

QCoro::Task<> OwedEdits::send(QString key, QUuid noteId, QString field, Json value)
{
    QPointer<OwedEdits> self(this);
    const std::optional<QUuid> account = m_store.account();
    m_sending.insert(key);
    std::exception_ptr failure;
    try {
        QCoro::Task<> writing = m_senders[field](noteId, value);
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_sending.remove(key);
    // Another account signed in meanwhile: its file is not this write's business.
    if (m_store.account() != account)
        co_return;
    if (!failure) {
        owedLog().info(u"✅"_s, u"An owed "_s + field + u" edit was saved."_s);
        taken(noteId, field, value);
        Q_EMIT sentWithoutPage(noteId, field);
    } else {
        failed(noteId, field, failure);
    }
}

QCoro::Task<> OwedEdits::checkGone(QUuid noteId, QString field)
{
    const auto own = m_exists.find(field);
    const bool ofTask = field.startsWith(u"task."_s);
    NoteExists ask = own != m_exists.end() ? own->second : ofTask ? NoteExists() : m_noteExists;
    if (!ask || m_checkingGone.contains(noteId))
        co_return;
    QPointer<OwedEdits> self(this);
    m_checkingGone.insert(noteId);
    std::optional<bool> exists;
    try {
        QCoro::Task<bool> asking = ask(noteId);
        exists = co_await std::move(asking);
    } catch (...) {
        // Unknown: the edit stays owed.
    }
    if (!self)
        co_return;
    m_checkingGone.remove(noteId);
    if (exists.value_or(true))
        co_return;
    dropNote(noteId, field);
}

void OwedEdits::dropNote(QUuid noteId, const QString &field)
{
    const QString prefix = lowerText(noteId) + u'/';
    bool dropped = false;
    for (const QString &key : m_store.keys()) {
        if (key.startsWith(prefix)) {
            m_store.remove(key);
            dropped = true;
        }
    }
    refreshFailing();
    if (!dropped)
        return;
    if (field.startsWith(u"task."_s)) {
        owedLog().info(u"🗑️"_s, u"Owed edits of a task that is gone from the server were dropped."_s);
        m_notice = u"An action you changed was deleted elsewhere, so your last changes to it couldn't be saved."_s;
    } else {
        owedLog().info(u"🗑️"_s, u"Owed edits of a note that is gone from the server were dropped."_s);
        m_notice = u"A note you changed was deleted elsewhere, so your last changes to it couldn't be saved."_s;
    }
    Q_EMIT noticeChanged();
}

void OwedEdits::dismissNotice()
{
    if (!m_notice)
        return;
    m_notice.reset();
    Q_EMIT noticeChanged();
}

} // namespace quorvel
