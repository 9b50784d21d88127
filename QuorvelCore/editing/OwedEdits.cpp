/*
 * Keeps edits that still have to reach the backend in an account's draft store, sends them through
 * a sender registered per field, and retries with growing waits. An edit enters through owe() or
 * oweFields(); send() then ends in taken(), failed() or changedElsewhere(), and a failure that
 * suggests a missing record leads through checkGone() to dropNote(). Refused words move to
 * "unsent/" entries in the same store, which feed the notice methods. The coroutines hold a
 * QPointer to the object and stop after a wait if it has been destroyed.
 */
#include "editing/OwedEdits.h"

#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "backend/RealtimeClient.h"
#include "editing/AccountDraftStore.h"
#include "editing/EntryActionService.h"
#include "editing/EntryManualEditError.h"
#include "editing/EntryManualEditService.h"
#include "editing/OwedEditConflict.h"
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
    // Only a suspicion, since a missing right looks the same; checkGone() asks before anything is
    // dropped. The pointer must not be null, because rethrowing a null exception_ptr is undefined.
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
    // The gateway lives in this coroutine's frame, so it lasts until the answer is in. A failed
    // fetch throws instead of giving false, and checkGone() takes that as unknown.
    NoteRowGateway notes(SupabaseService::shared());
    QCoro::Task<std::optional<JournalEntry>> loading = notes.fetchEntryIfPresent(noteId);
    const std::optional<JournalEntry> entry = co_await std::move(loading);
    co_return entry.has_value();
}

QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QCoro::Task<> sharedTitle(QUuid noteId, Json value, Json over)
{
    QCoro::Task<> writing = EntryManualEditService::shared().updateTitle(noteId, textOf(value), OwedEdits::madeOver(over));
    co_await std::move(writing);
}

QCoro::Task<> sharedBody(QUuid noteId, Json value, Json over)
{
    QCoro::Task<> writing = EntryManualEditService::shared().updateText(noteId, textOf(value), OwedEdits::madeOver(over));
    co_await std::move(writing);
}

QCoro::Task<> sharedNewNote(QString title, QString text)
{
    QCoro::Task<JournalEntry> making =
        EntryManualEditService::shared().createEntry(title, text, std::nullopt, std::nullopt, std::nullopt, {});
    co_await std::move(making);
    // Posted only after the note was made; a failure leaves by exception before this line.
    NotificationCenter::shared().post(u"JournalEntriesRefreshed"_s);
}

// A task's owed words (its title and notes), one per line.
QString textOfFields(const Json &fields)
{
    QStringList words;
    if (fields.is_object()) {
        // The fixed order puts the title first however the object is laid out: {"description":
        // "Ask", "title": "Call"} gives "Call", then "Ask" on the next line. A missing or non-text
        // field adds no line.
        for (const char *name : {"title", "description"}) {
            if (fields.contains(name) && fields[name].is_string())
                words.append(textOf(fields[name]));
        }
    }
    return words.join(u'\n');
}

// A record's name in a sentence.
QString quoted(const QString &name)
{
    return u"\u201C"_s + name + u"\u201D"_s;
}

QCoro::Task<> sharedExtra(ArtifactKind kind, QUuid noteId, Json value, Json over)
{
    // A value that is no string throws here, inside the task, so send() handles it like any other
    // failed write.
    const QString text = QString::fromStdString(value.get<std::string>());
    // Any kind besides email and handoff falls through to linkedIn; shared() registers this sender
    // for just these three kinds. A new kind needs its own branch here.
    EntryArtifactWrite write = kind == ArtifactKind::email     ? EntryArtifactWrite::email(text)
                               : kind == ArtifactKind::handoff ? EntryArtifactWrite::handoff(text)
                                                               : EntryArtifactWrite::linkedIn(text);
    QCoro::Task<> saving = EntryActionService::shared().save(std::move(write), noteId, OwedEdits::madeOver(over));
    co_await std::move(saving);
}

} // namespace

// Builds the field name that serves both as the sender's key and as the part of the store key
// after the slash, so changing its form would orphan edits already on disk.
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
    // Failure flags live in the store, so edits that failed in an earlier run count as failing
    // from the beginning. Nothing is sent until start().
    refreshFailing();
}

OwedEdits::~OwedEdits() = default;

OwedEdits &OwedEdits::shared()
{
    // Created once on first use and never deleted, so the reference stays valid for the whole
    // process.
    static OwedEdits *const instance = [] {
        auto *owed = new OwedEdits(AccountDraftStore::owedEdits(), Clock::system(), &sharedNoteExists);
        owed->setSender(title, SendOver(&sharedTitle));
        owed->setSender(body, SendOver(&sharedBody));
        owed->setNoteMaker(&sharedNewNote);
        for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff})
            owed->setSender(extra(kind), SendOver([kind](QUuid noteId, Json value, Json over) {
                                return sharedExtra(kind, noteId, std::move(value), std::move(over));
                            }));
        owed->follow(SupabaseService::shared(), ExitWork::shared());
        // A note's lists read it again, so a row and a page opened from it show what the backend took.
        QObject::connect(owed, &OwedEdits::sentWithoutPage, owed, [](QUuid, const QString &field) {
            // Task fields are left out: this signal refreshes the note lists only.
            if (!field.startsWith(u"task."_s))
                NotificationCenter::shared().post(u"JournalEntriesRefreshed"_s);
        });
        // Comes after the senders are set, because start() may begin a retry at once and
        // retryNow() skips a field without a sender.
        owed->start();
        return owed;
    }();
    return *instance;
}

void OwedEdits::follow(SupabaseService &service, ExitWork &exit)
{
    // A change of user runs start() again, which rebuilds the failing set from the store and
    // resets the retry delay.
    connect(&service, &SupabaseService::currentUserIdChanged, this, &OwedEdits::start);
    connect(&service.client(), &BackendClient::answered, this, &OwedEdits::backendAnswered);
    connect(&service.client().realtime(), &RealtimeClient::connected, this, &OwedEdits::backendAnswered);
    // Quitting tries once more what is still owed; what is left stays on disk for the next start.
    exit.addStep(this, ExitWork::Kind::notePage, [this] { return retryNow(); });
}

void OwedEdits::setSender(const QString &field, Send send)
{
    // Wraps the simpler sender in the three-argument form, so send() has one way to call them all.
    // This sender never sees what the edit was made over and so cannot check for a conflict
    // itself.
    m_senders[field] = [send = std::move(send)](QUuid id, Json value, Json) { return send(id, std::move(value)); };
}

void OwedEdits::setSender(const QString &field, SendOver send)
{
    m_senders[field] = std::move(send);
}

std::optional<EntryManualEditService::MadeOver> OwedEdits::madeOver(const Json &over)
{
    // The time stamp is required: without a text "updatedAt" the result is none, even if "was" or
    // "tried" is there. The other two parts are optional.
    if (!over.is_object() || !over.contains("updatedAt") || !over["updatedAt"].is_string())
        return std::nullopt;
    EntryManualEditService::MadeOver made{QString::fromStdString(over["updatedAt"].get<std::string>()), std::nullopt};
    if (over.contains("was") && over["was"].is_string())
        made.was = QString::fromStdString(over["was"].get<std::string>());
    // Only text digests are taken over. The objects that rememberTried() keeps for task fields are
    // passed by here; a sender that needs them reads the raw `over`.
    if (const auto tried = over.find("tried"); tried != over.end() && tried->is_array()) {
        for (const Json &digest : *tried)
            if (digest.is_string())
                made.tried.append(QString::fromStdString(digest.get<std::string>()));
    }
    return made;
}

void OwedEdits::setExists(const QString &field, NoteExists exists)
{
    // A check set here takes precedence over the general one in checkGone(). Task fields have no
    // general check to fall back on.
    m_exists[field] = std::move(exists);
}

QString OwedEdits::keyOf(QUuid noteId, const QString &field)
{
    // The id comes first and holds no slash, so retryNow() can split the key at the first one and
    // dropNote() can find all fields of a record by prefix.
    return lowerText(noteId) + u'/' + field;
}

namespace {

// Words the backend refused, kept beside the owed edits until the user deals with them.
const QString unsentPrefix = u"unsent/"_s;

} // namespace

bool OwedEdits::rememberTried(Json &entry, const Json &value)
{
    // Tries are kept only for an edit that knows what it was made over. The result tells the
    // caller whether the entry changed and has to be stored again.
    if (!entry.contains("over") || !entry["over"].is_object())
        return false;
    // A text by its digest; a task's fields as they are (short).
    const Json kept = value.is_string() ? Json(editDigest(QString::fromStdString(value.get<std::string>())).toStdString()) : value;
    Json &tried = entry["over"]["tried"];
    if (!tried.is_array())
        tried = Json::array();
    // A value tried before is neither added again nor moved to the end, so repeated retries of the
    // same text do not push out other tries.
    for (const Json &earlier : tried)
        if (earlier == kept)
            return false;
    tried.push_back(kept);
    // Only the latest few can still be in flight.
    constexpr size_t keptTries = 8;
    // The oldest go first: with eight tries kept, a ninth distinct value removes the first one.
    while (tried.size() > keptTries)
        tried.erase(tried.begin());
    return true;
}

QStringList OwedEdits::owedKeys() const
{
    // Owed edits and refused words share one store, and this filter and the one in unsentKeys()
    // split it by prefix. Code that walks owed edits must use this list, or it would read a
    // refused entry's key as a note id.
    QStringList keys = m_store.keys();
    keys.removeIf([](const QString &key) { return key.startsWith(unsentPrefix); });
    return keys;
}

QStringList OwedEdits::unsentKeys() const
{
    QStringList keys = m_store.keys();
    keys.removeIf([](const QString &key) { return !key.startsWith(unsentPrefix); });
    return keys;
}

std::optional<OwedEdits::Unsent> OwedEdits::firstUnsent() const
{
    const QStringList keys = unsentKeys();
    if (keys.isEmpty())
        return std::nullopt;
    const std::optional<Json> entry = m_store.value(keys.first());
    Unsent unsent;
    unsent.key = keys.first();
    // A malformed entry still comes back with its key, so dismissNotice() can remove it and it
    // cannot block the notices behind it. Its offer is empty, so neither applying nor saving as a
    // note acts on it.
    if (!entry || !entry->is_object())
        return unsent;
    const auto text = [&entry](const char *name) {
        const auto found = entry->find(name);
        return found != entry->end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
    };
    unsent.id = QUuid::fromString(text("id"));
    unsent.field = text("field");
    unsent.value = entry->value("value", Json());
    unsent.current = entry->value("current", Json());
    unsent.title = text("title");
    unsent.text = text("text");
    unsent.offer = text("offer");
    unsent.sentence = text("sentence");
    return unsent;
}

void OwedEdits::addUnsent(const Unsent &unsent)
{
    // The same words refused twice (the page's resend and the service's) are offered once.
    for (const QString &key : unsentKeys()) {
        // Id, field, value and offer decide sameness; `current` and the sentence do not. The older
        // entry is the one removed, so the notice carries the newest state of the record.
        const std::optional<Json> entry = m_store.value(key);
        if (entry && entry->is_object() && entry->value("id", std::string()) == lowerText(unsent.id).toStdString()
            && entry->value("field", std::string()) == unsent.field.toStdString() && entry->value("value", Json()) == unsent.value
            && entry->value("offer", std::string()) == unsent.offer.toStdString())
            m_store.remove(key);
    }
    Json entry{{"id", lowerText(unsent.id).toStdString()},
               {"field", unsent.field.toStdString()},
               {"value", unsent.value},
               {"current", unsent.current},
               {"title", unsent.title.toStdString()},
               {"text", unsent.text.toStdString()},
               {"offer", unsent.offer.toStdString()},
               {"sentence", unsent.sentence.toStdString()}};
    // A fresh random key lets several refused values of the same record and field wait side by
    // side.
    m_store.setValue(unsentPrefix + lowerText(QUuid::createUuid()), std::move(entry));
    Q_EMIT noticeChanged();
}

void OwedEdits::owe(QUuid noteId, const QString &field, Json value, const Basis &basis)
{
    const QString key = keyOf(noteId, field);
    std::optional<Json> entry = m_store.value(key);
    // Nothing is rewritten for a value already owed, so its failed flag, basis and tries stay as
    // they are.
    if (entry && entry->contains("value") && (*entry)["value"] == value)
        return;
    // The basis counts only when the entry is created. If a title "A" is changed to "B" and then
    // to "C" before anything is sent, the entry holds value "C" but "was" stays "A", the text the
    // backend last had. Taking the later basis would make the user's own unsent "B" look like the
    // backend's text.
    if (!entry || !entry->is_object()) {
        entry = Json{{"failed", false}};
        Json over = Json::object();
        if (basis.updatedAt)
            over["updatedAt"] = basis.updatedAt->toStdString();
        if (basis.was)
            over["was"] = *basis.was;
        if (!over.empty())
            (*entry)["over"] = std::move(over);
        if (!basis.name.isEmpty())
            (*entry)["name"] = basis.name.toStdString();
    }
    (*entry)["value"] = std::move(value);
    m_store.setValue(key, std::move(*entry));
}

Json OwedEdits::oweFields(QUuid id, const QString &field, const Json &fields, const Basis &basis)
{
    // Sub-fields already owed are kept and the new ones win: owed {"title": "X"} plus
    // {"description": "Y"} gives both, so one send carries everything. An owed value that is no
    // object is replaced.
    Json merged = owed(id, field).value_or(Json::object());
    if (!merged.is_object())
        merged = Json::object();
    for (auto item = fields.begin(); item != fields.end(); ++item)
        merged[item.key()] = item.value();
    owe(id, field, merged, basis);
    // A sub-field owed for the first time now was made over the value the basis gives.
    const QString key = keyOf(id, field);
    // Read again because owe() has just stored the entry, and it ignores the basis of an entry
    // that already existed.
    if (std::optional<Json> entry = m_store.value(key); entry && basis.was && basis.was->is_object()) {
        Json &over = (*entry)["over"];
        if (!over.is_object())
            over = Json::object();
        Json &was = over["was"];
        if (!was.is_object())
            was = Json::object();
        bool added = false;
        for (auto item = basis.was->begin(); item != basis.was->end(); ++item) {
            // A sub-field already in "was" keeps its first value, for the same reason owe() keeps
            // its first basis. Only sub-fields new to this edit are added.
            if (!was.contains(item.key())) {
                was[item.key()] = item.value();
                added = true;
            }
        }
        if (added)
            m_store.setValue(key, std::move(*entry));
    }
    return merged;
}

void OwedEdits::taken(QUuid noteId, const QString &field, const Json &value)
{
    const QString key = keyOf(noteId, field);
    const std::optional<Json> entry = m_store.value(key);
    if (!entry)
        return;
    // The backend may have taken an older value than the one owed now. With "ab" sent and "abc"
    // typed meanwhile, removing the entry would lose the "c"; instead "abc" stays owed with "was"
    // set to "ab".
    if (entry->contains("value") && (*entry)["value"] != value) {
        // A newer value is still owed; the backend answers, so it is no longer failing. It is now made
        // over what the backend took.
        Json kept = *entry;
        kept["failed"] = false;
        if (kept.contains("over") && kept["over"].is_object()) {
            Json &was = kept["over"]["was"];
            // For a task only the sub-fields just written are updated, and the others keep the
            // value they were made over. A text replaces "was" as a whole.
            if (value.is_object() && was.is_object()) {
                for (auto item = value.begin(); item != value.end(); ++item)
                    was[item.key()] = item.value();
            } else {
                was = value;
            }
        }
        m_store.setValue(key, std::move(kept));
    } else {
        m_store.remove(key);
    }
    refreshFailing();
    // The wait returns to its shortest only when no edit is failing any more; one success among
    // failures does not speed up the rest.
    if (!m_failing.isEmpty())
        return;
    m_nextDelay = firstRetry;
}

void OwedEdits::settle(QUuid noteId, const QString &field)
{
    const QString key = keyOf(noteId, field);
    if (!m_store.value(key))
        return;
    // Unlike taken(), this drops the entry whatever value it holds, so a newer value owed for the
    // field goes too.
    m_store.remove(key);
    refreshFailing();
}

void OwedEdits::failed(QUuid noteId, const QString &field, std::exception_ptr error)
{
    const QString key = keyOf(noteId, field);
    if (std::optional<Json> entry = m_store.value(key); entry && entry->is_object()) {
        // The value just sent may have been written with its answer lost: remembered as this edit's own.
        const bool remembered = entry->contains("value") && rememberTried(*entry, (*entry)["value"]);
        // The store is written only if the flag or the tries changed, so a retry that keeps
        // failing with the same value costs no further write.
        if (remembered || !entry->value("failed", false)) {
            (*entry)["failed"] = true;
            m_store.setValue(key, std::move(*entry));
        }
    }
    owedLog().warning(u"⚠️"_s, u"A "_s + field + u" edit is still owed: "_s + describeError(error));
    // sendNow() can end here too, so the pause in backendAnswered() also counts from failures
    // outside retryNow().
    m_lastAttempt = m_clock.monotonic();
    refreshFailing();
    // The check runs beside the retry scheduled below. If the record turns out to be gone,
    // dropNote() empties its entries and the retry finds nothing to send for it.
    if (error && mayBeGone(error))
        fireAndForget(checkGone(noteId, field), u"OwedEdits"_s);
    scheduleRetry();
}

std::optional<Json> OwedEdits::owed(QUuid noteId, const QString &field) const
{
    const std::optional<Json> entry = m_store.value(keyOf(noteId, field));
    // Presence decides, not content: an owed empty text or JSON null is still an edit to send.
    if (!entry || !entry->contains("value"))
        return std::nullopt;
    return (*entry)["value"];
}

std::optional<EntryManualEditService::MadeOver> OwedEdits::madeOverOf(QUuid noteId, const QString &field) const
{
    const std::optional<Json> entry = m_store.value(keyOf(noteId, field));
    if (!entry || !entry->is_object() || !entry->contains("over"))
        return std::nullopt;
    return madeOver((*entry)["over"]);
}

bool OwedEdits::hasOwed() const
{
    return !owedKeys().isEmpty();
}

void OwedEdits::discardAll()
{
    // Asked before clearing, since afterwards there is no telling whether a notice was showing.
    const bool said = !unsentKeys().isEmpty();
    m_store.clear();
    refreshFailing();
    if (said)
        Q_EMIT noticeChanged();
}

void OwedEdits::hold(QUuid noteId)
{
    // Holds are counted, so each hold() needs its own release(). With two holders the first
    // release leaves 1 and the note stays held. While held, retryNow() sends nothing for the note
    // and emits retryDue() instead.
    ++m_holds[noteId];
}

void OwedEdits::release(QUuid noteId)
{
    auto held = m_holds.find(noteId);
    // A release without a hold is ignored, so the count never goes below zero.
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
    // Another account's file: its own refused words, if any, are said now.
    Q_EMIT noticeChanged();
    m_nextDelay = firstRetry;
    if (hasOwed())
        fireAndForget(retryNow(), u"OwedEdits"_s);
}

void OwedEdits::refreshFailing()
{
    // Worked out anew from the stored flags, so the set cannot drift from the file, even after an
    // account change. One failing field is enough to list its note.
    QSet<QUuid> failing;
    for (const QString &key : owedKeys()) {
        const std::optional<Json> entry = m_store.value(key);
        if (entry && entry->value("failed", false))
            failing.insert(QUuid::fromString(key.section(u'/', 0, 0)));
    }
    if (failing == m_failing)
        return;
    // Stored before the signal, so a slot that asks already sees the new set. An unchanged set
    // gives no signal.
    m_failing = std::move(failing);
    Q_EMIT changed();
}

void OwedEdits::scheduleRetry()
{
    // At most one timer runs at a time; a further failure while it waits neither moves it nor
    // lengthens the delay.
    if (m_retryScheduled || !hasOwed())
        return;
    m_retryScheduled = true;
    const Clock::Duration delay = m_nextDelay;
    // The waits grow as firstRetry, twice that, four times that, and so on, capped at
    // longestRetry. start() and taken() set the delay back.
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
    // An answer is a sign that the backend can be reached again, so failing edits go now instead
    // of waiting for the timer. Without failing edits an answer triggers nothing.
    if (m_failing.isEmpty() || m_retrying)
        return;
    // Answers to the retries themselves do not start the next one at once.
    if (m_lastAttempt && m_clock.monotonic() - *m_lastAttempt < firstRetry)
        return;
    fireAndForget(retryNow(), u"OwedEdits"_s);
}

QCoro::Task<> OwedEdits::retryNow()
{
    // Only one pass runs at a time. A second call returns at once without waiting for the first,
    // so its caller cannot assume the edits have been sent.
    if (m_retrying)
        co_return;
    m_retrying = true;
    m_lastAttempt = m_clock.monotonic();
    QPointer<OwedEdits> self(this);
    QSet<QUuid> asked;
    // The list of keys is taken once. Edits owed during the pass under a new key wait for a later
    // one.
    for (const QString &key : owedKeys()) {
        const QUuid noteId = QUuid::fromString(key.section(u'/', 0, 0));
        const QString field = key.section(u'/', 1);
        if (m_holds.contains(noteId)) {
            // retryDue() is emitted once per note and pass, however many of its fields are owed.
            if (!asked.contains(noteId)) {
                asked.insert(noteId);
                Q_EMIT retryDue(noteId);
            }
            continue;
        }
        // Read afresh for each key, because an earlier send gave other code time to settle,
        // replace or drop this edit.
        const std::optional<Json> value = owed(noteId, field);
        // A key on its way already is skipped, so the same field is never written twice at once by
        // this pass.
        if (!value || m_sending.contains(key) || !m_senders.count(field))
            continue;
        QCoro::Task<> sending = send(key, noteId, field, *value);
        co_await std::move(sending);
        if (!self)
            co_return;
    }
    // send() turns a sender's failure into stored state instead of throwing, so one failed edit
    // does not end the loop and the flag is cleared here.
    m_retrying = false;
    if (!m_failing.isEmpty())
        scheduleRetry();
}

QCoro::Task<> OwedEdits::sendNow(QUuid id, QString field)
{
    const QString key = keyOf(id, field);
    // Only a note is made that the field should go again; send() looks at it when the write in
    // flight ends. Two writes of one field at the same time could land in the wrong order.
    if (m_sending.contains(key)) {
        m_sendAgain.insert(key);
        co_return;
    }
    const std::optional<Json> value = owed(id, field);
    if (!value || !m_senders.count(field))
        co_return;
    QCoro::Task<> sending = send(key, id, field, *value);
    co_await std::move(sending);
}

QCoro::Task<> OwedEdits::send(QString key, QUuid noteId, QString field, Json value)
{
    QPointer<OwedEdits> self(this);
    // Account and basis are read before the wait. The account is compared afterwards, and the
    // basis belongs to the value being sent, not to one typed later.
    const std::optional<QUuid> account = m_store.account();
    const std::optional<Json> entry = m_store.value(key);
    const Json over = entry && entry->contains("over") ? (*entry)["over"] : Json::object();
    // Callers check m_sending first; this method does not, and it also relies on them to have
    // checked that the field has a sender.
    m_sending.insert(key);
    std::exception_ptr failure;
    bool conflict = false;
    try {
        QCoro::Task<> writing = m_senders[field](noteId, value, over);
        co_await std::move(writing);
    } catch (const OwedEditConflict &) {
        conflict = true;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the account check below, or the key would stay marked as on its way and later
    // sends of it would be skipped.
    m_sending.remove(key);
    // Another account signed in meanwhile: its file is not this write's business.
    if (m_store.account() != account)
        co_return;
    if (conflict) {
        changedElsewhere(noteId, field, value, failure);
        // The lists still show the record as it was before the change made elsewhere.
        Q_EMIT sentWithoutPage(noteId, field);
    } else if (!failure) {
        owedLog().info(u"✅"_s, u"An owed "_s + field + u" edit was saved."_s);
        // The store is brought up to date before the signal, so a slot that reads the owed value
        // finds the result of this write.
        taken(noteId, field, value);
        Q_EMIT sentWithoutPage(noteId, field);
    } else {
        // The value sent may no longer be the one owed, and failed() remembers only the owed one.
        // Storing the sent value first keeps both: after sending "ab" while "abc" was typed, both
        // count as tried.
        if (std::optional<Json> entry = m_store.value(key); entry && entry->is_object() && rememberTried(*entry, value))
            m_store.setValue(key, std::move(*entry));
        failed(noteId, field, failure);
    }
    // A newer value was asked to go while this one was on its way.
    if (m_sendAgain.remove(key)) {
        // Goes only if the owed value differs from the one just sent. After a failure with an
        // unchanged value the scheduled retry takes over, and after a success nothing is owed.
        if (const std::optional<Json> newer = owed(noteId, field); newer && *newer != value)
            fireAndForget(send(key, noteId, field, *newer), u"OwedEdits"_s);
    }
}

void OwedEdits::changedElsewhere(QUuid noteId, const QString &field, const Json &value, const std::exception_ptr &error)
{
    QString name;
    Json current;
    try {
        // Rethrown only to reach the name and current value inside the conflict; with any other
        // error both stay empty.
        std::rethrow_exception(error);
    } catch (const OwedEditConflict &conflict) {
        name = conflict.name();
        current = conflict.current();
    } catch (...) {
    }
    const QString key = keyOf(noteId, field);
    const std::optional<Json> entry = m_store.value(key);
    // Named as the user last saw it, which may not be what another device renamed it to.
    if (entry && entry->is_object() && entry->contains("name") && (*entry)["name"].is_string())
        name = QString::fromStdString((*entry)["name"].get<std::string>());
    // Another value typed meanwhile is still the user's to send; only the refused one is taken back.
    if (entry && entry->value("value", Json()) == value)
        m_store.remove(key);
    refreshFailing();
    const bool ofTask = field.startsWith(u"task."_s);
    owedLog().info(u"↔️"_s, u"An owed "_s + field + u" edit was not written: the record changed elsewhere."_s);
    // Without a name the sentence uses a general word and no quotes: "Your change to a note wasn't
    // saved…".
    if (name.isEmpty())
        name = ofTask ? u"an action"_s : u"a note"_s;
    else
        name = quoted(name);
    Unsent unsent;
    unsent.id = noteId;
    unsent.field = field;
    unsent.value = value;
    unsent.current = current;
    unsent.text = ofTask ? textOfFields(value) : textOf(value);
    // Offers to send the refused value once more; applyUnsent() acts on this offer alone.
    unsent.offer = offersApply;
    unsent.sentence = ofTask ? u"Your change to "_s + name + u" wasn't saved because the action was changed on another device"_s
                             : u"Your change to "_s + name + u" wasn't saved because the note was changed on another device"_s;
    // Added after the owed entry is removed, so the refused words are not retried while they wait
    // for the user.
    addUnsent(unsent);
}

std::optional<QString> OwedEdits::notice() const
{
    // This and the notice getters below all read firstUnsent(), so sentence, text and offer belong
    // to the same refused edit.
    const std::optional<Unsent> unsent = firstUnsent();
    if (!unsent)
        return std::nullopt;
    return unsent->sentence;
}

QString OwedEdits::noticeText() const
{
    return notice().value_or(QString());
}

int OwedEdits::noticeCount() const
{
    // Counts all refused edits that wait, not just the one shown.
    return int(unsentKeys().size());
}

QString OwedEdits::noticeUnsentText() const
{
    const std::optional<Unsent> unsent = firstUnsent();
    return unsent ? unsent->text : QString();
}

QString OwedEdits::noticeOffer() const
{
    const std::optional<Unsent> unsent = firstUnsent();
    return unsent ? unsent->offer : QString();
}

void OwedEdits::applyUnsent()
{
    const std::optional<Unsent> first = firstUnsent();
    if (!first || first->offer != offersApply)
        return;
    const Unsent unsent = *first;
    // Taken out of the notices before it is owed again, so the same words are not both offered and
    // on their way. If the send is refused again, changedElsewhere() adds a new notice.
    dismissNotice();
    // Made over what the record holds now, so it goes unless the record changes once more.
    Basis basis;
    basis.was = unsent.current;
    owe(unsent.id, unsent.field, unsent.value, basis);
    fireAndForget(retryNow(), u"OwedEdits"_s);
}

QCoro::Task<> OwedEdits::saveUnsentAsNote()
{
    const std::optional<Unsent> first = firstUnsent();
    // Needs an entry left by a deleted note and a note maker; otherwise the call does nothing and
    // the notice stays.
    if (!first || first->offer != offersNewNote || !m_makeNote)
        co_return;
    const Unsent unsent = *first;
    QPointer<OwedEdits> self(this);
    std::exception_ptr failure;
    try {
        // For this offer the value holds the body alone, so the title is not repeated in the text.
        // If only a title was owed, the new note has an empty body.
        QCoro::Task<> making = m_makeNote(unsent.title, unsent.value.is_string() ? textOf(unsent.value) : QString());
        co_await std::move(making);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        owedLog().warning(u"⚠️"_s, u"The words of a deleted note could not be saved as a new note: "_s + describeError(failure));
        // The entry is removed only after success, so after a failure the words are still offered
        // and the user can try again.
        co_return;
    }
    // Made: these words are dealt with, whichever notice shows now.
    if (m_store.value(unsent.key)) {
        m_store.remove(unsent.key);
        Q_EMIT noticeChanged();
    }
}

QCoro::Task<> OwedEdits::checkGone(QUuid noteId, QString field)
{
    const auto own = m_exists.find(field);
    const bool ofTask = field.startsWith(u"task."_s);
    // The field's own check comes first, then the general note check. A task without a check of
    // its own gets none, so its edits stay owed and go on being retried.
    NoteExists ask = own != m_exists.end() ? own->second : ofTask ? NoteExists() : m_noteExists;
    if (!ask || m_checkingGone.contains(noteId))
        co_return;
    QPointer<OwedEdits> self(this);
    // One question per record at a time: title and body of a deleted note may fail together, and
    // one answer settles both.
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
    // No answer counts as existing, since dropping owed edits cannot be undone; only a clear "no"
    // goes on to dropNote().
    if (exists.value_or(true))
        co_return;
    dropNote(noteId, field);
}

void OwedEdits::dropNote(QUuid noteId, const QString &field)
{
    const QString prefix = lowerText(noteId) + u'/';
    bool dropped = false;
    QString name;
    std::optional<QString> owedTitle;
    std::optional<QString> owedBody;
    // Removes the owed edits of the record in every field, not just the one that failed. Only
    // title and body are gathered to be offered back.
    for (const QString &key : owedKeys()) {
        if (!key.startsWith(prefix))
            continue;
        const std::optional<Json> entry = m_store.value(key);
        if (entry && entry->is_object()) {
            // The first name found among the entries is used; it later serves the sentence and, if
            // no title is owed, the title of the offered note.
            if (name.isEmpty() && entry->contains("name") && (*entry)["name"].is_string())
                name = QString::fromStdString((*entry)["name"].get<std::string>());
            const Json value = entry->value("value", Json());
            const QString owedField = key.mid(prefix.size());
            if (owedField == title && value.is_string())
                owedTitle = textOf(value);
            else if (owedField == body && value.is_string())
                owedBody = textOf(value);
        }
        m_store.remove(key);
        dropped = true;
    }
    refreshFailing();
    // With nothing left to drop, a repeated check raises neither a signal nor a second notice.
    if (!dropped)
        return;
    Q_EMIT recordGone(noteId);
    Unsent unsent;
    unsent.id = noteId;
    unsent.field = field;
    if (field.startsWith(u"task."_s)) {
        owedLog().info(u"🗑️"_s, u"Owed edits of a task that is gone from the server were dropped."_s);
        unsent.sentence = u"An action you changed was deleted elsewhere, so your last changes to it couldn't be saved."_s;
        addUnsent(unsent);
        return;
    }
    owedLog().info(u"🗑️"_s, u"Owed edits of a note that is gone from the server were dropped."_s);
    // The words are offered back: to copy, or as a note of their own.
    QStringList words;
    if (owedTitle)
        words.append(*owedTitle);
    if (owedBody)
        words.append(*owedBody);
    if (!words.isEmpty()) {
        // The parts are kept apart for saveUnsentAsNote(): with title "Trip" and body "Pack" owed,
        // the value is "Pack", the title "Trip", and the text to copy has both with an empty line
        // between. With only the body owed, the title is the note's known name.
        unsent.value = Json(owedBody.value_or(QString()).toStdString());
        unsent.title = owedTitle.value_or(name);
        unsent.text = words.join(u"\n\n"_s);
        unsent.offer = offersNewNote;
    }
    unsent.sentence = name.isEmpty()
                          ? u"A note you changed was deleted elsewhere, so your last changes to it couldn't be saved."_s
                          : u"The note "_s + quoted(name) + u" was deleted elsewhere, so your last changes to it couldn't be saved."_s;
    addUnsent(unsent);
}

void OwedEdits::dismissNotice()
{
    const std::optional<Unsent> first = firstUnsent();
    if (!first)
        return;
    // Removes only the entry shown; if others wait, the signal lets the next one appear.
    m_store.remove(first->key);
    Q_EMIT noticeChanged();
}

} // namespace quorvel
