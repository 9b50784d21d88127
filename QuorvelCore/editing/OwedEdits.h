#pragma once

#include "editing/EntryManualEditService.h"
#include "notes/ArtifactKind.h"
#include "support/Clock.h"
#include "support/Json.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class AccountDraftStore;
class ClockTimer;
class ExitWork;
class SupabaseService;

// The edits of notes the backend has not taken yet, app-wide and on disk per account (an
// AccountDraftStore), so that leaving a page, a failed save, quitting or a killed process never loses
// them. Each note field (title, text, an extra's draft) owes at most one value, the newest typed; it is
// dropped only once the backend took that value, or when the note is gone from the server (said once in
// `notice`). Owed edits are sent again without the user: on a timer that backs off from 2 s to 5 min,
// when the backend answers any request or the live connection comes back, at start and at quit. While a
// note page is open it writes its own fields (it holds the note) and is asked to through `retryDue`.
// A task's detail edits are owed the same way, as one object of changed fields (`taskDetails`), sent
// again by actions/OwedTaskDetails through TaskStore::resendDetails and dropped when the task is gone.
// Every resend, the open page's own too, is conditional on what the edit was made over (`Basis`): a note's
// title, text or extra draft through EditMadeOver (the row's "updated_at" as a filter, writeOverVersion),
// a task's fields (its rows keep no version) against the values the sheet showed stored. A conflict
// keeps the server's value and offers the unsent words, which the main window's notice copies or applies
// (`applyUnsent`); a note gone from the server is named and its words are offered as a new note
// (`saveUnsentAsNote`). An edit kept without a basis (by an older version) is sent as before. Made once at
// start-up ("sharedServices.create"); started again at each sign-in.
// An edit refused because its record changed elsewhere, and the words of a record deleted elsewhere, are
// kept in the same file ("unsent/…" keys, oldest first) until the user copies, applies, saves or dismisses
// each: `notice` tells the oldest, and the next one shows when it is dealt with. UI-thread only.
class OwedEdits : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeUnsentText READ noticeUnsentText NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeOffer READ noticeOffer NOTIFY noticeChanged)
    Q_PROPERTY(int noticeCount READ noticeCount NOTIFY noticeChanged)

public:
    // Writes one field of a note; throws what the write threw.
    using Send = std::function<QCoro::Task<>(QUuid noteId, Json value)>;
    // The same, given what the edit was made over (an object of "updatedAt", the record's version then,
    // and "was", the field's value then; either may be missing, and an edit owed by an older version of
    // the app has neither); throws OwedEditConflict when the record changed elsewhere meanwhile.
    using SendOver = std::function<QCoro::Task<>(QUuid noteId, Json value, Json over)>;
    // Makes a note of the words of an edit whose note is gone.
    using MakeNote = std::function<QCoro::Task<>(QString title, QString text)>;

    // What an edit is made over, given when it is first owed.
    struct Basis
    {
        // The record's "updated_at" as last known.
        std::optional<QString> updatedAt;
        // The field's value as last known to be stored.
        std::optional<Json> was;
        // The record's name, for the sentences that name it.
        QString name;
    };
    // What the notice offers to do with the unsent words besides copying them.
    static inline const QString offersApply = QStringLiteral("apply");
    static inline const QString offersNewNote = QStringLiteral("newNote");
    // Whether the note is still on the server; throws when that cannot be told.
    using NoteExists = std::function<QCoro::Task<bool>(QUuid noteId)>;

    static inline const QString title = QStringLiteral("title");
    static inline const QString body = QStringLiteral("body");
    // A text extra's draft: "extra.linkedIn", "extra.email", "extra.handoff".
    static QString extra(ArtifactKind kind);
    // A task's edited details (keyed by the task's id): an object of the changed fields.
    static inline const QString taskDetails = QStringLiteral("task.details");
    // What a page, a sheet and their rows say while a failed edit of their record is owed.
    static inline const QString unsavedSentence = QStringLiteral("Not saved yet — Tuvo will keep trying");
    static constexpr Clock::Duration firstRetry = std::chrono::seconds(2);
    static constexpr Clock::Duration longestRetry = std::chrono::minutes(5);

    OwedEdits(AccountDraftStore &store, Clock &clock, NoteExists noteExists, QObject *parent = nullptr);
    ~OwedEdits() override;

    // Over the shared owed-edits file, the note editing service and the gateway; started on first use.
    static OwedEdits &shared();

    // Sends again when `service` signs an account in, when its backend answers, when its live connection
    // comes back, and once more as a step of `exit` at quit.
    void follow(SupabaseService &service, ExitWork &exit);

    void setSender(const QString &field, Send send);
    void setSender(const QString &field, SendOver send);
    void setNoteMaker(MakeNote make) { m_makeNote = std::move(make); }
    // A note field's write condition from what a SendOver is given; none when the edit names no version.
    static std::optional<EntryManualEditService::MadeOver> madeOver(const Json &over);
    // How a field of another record than a note tells that its record is gone; without one the edit
    // stays owed.
    void setExists(const QString &field, NoteExists exists);

    // The newest value of a field that the backend does not hold. `basis` counts only when nothing is
    // owed for the field yet: the edit stays made over what it first found.
    void owe(QUuid noteId, const QString &field, Json value, const Basis &basis = {});
    // Merges an object of changed sub-fields into what is owed, the newest of each winning; gives the
    // whole owed object. `basis.was` holds the sub-fields' stored values; those not yet owed are added.
    Json oweFields(QUuid id, const QString &field, const Json &fields, const Basis &basis = {});
    // The backend took `value`: the field is settled unless a newer value is owed meanwhile.
    void taken(QUuid noteId, const QString &field, const Json &value);
    // Nothing is owed for the field any more (the user typed the stored value back).
    void settle(QUuid noteId, const QString &field);
    // A write of the field failed: it stays owed and is tried again later.
    void failed(QUuid noteId, const QString &field, std::exception_ptr error);
    std::optional<Json> owed(QUuid noteId, const QString &field) const;
    // What the owed edit of a field was made over, for an open page that writes it itself; none for an
    // edit that names no version.
    std::optional<EntryManualEditService::MadeOver> madeOverOf(QUuid noteId, const QString &field) const;
    // An open page's write of an owed edit met a newer change made elsewhere: kept back and said as the
    // service's own resend would.
    void refusedAsChangedElsewhere(QUuid noteId, const QString &field, const Json &value, const std::exception_ptr &error)
    {
        changedElsewhere(noteId, field, value, error);
    }
    // A write of this note failed and is still owed: the page and its row say so.
    bool isFailing(QUuid noteId) const { return m_failing.contains(noteId); }
    // The unsaved sentence while the record's edit is failing, else empty.
    QString unsavedNotice(QUuid id) const { return isFailing(id) ? unsavedSentence : QString(); }
    // Whether an edit waits to be sent (refused words waiting for the user do not count).
    bool hasOwed() const;
    // Signing out without keeping them.
    void discardAll();

    // An open page writes its note's fields itself; the service only asks it to (retryDue).
    void hold(QUuid noteId);
    void release(QUuid noteId);

    // After start-up or a change of account: shows the account's owed edits and sends them.
    void start();
    // The field's owed edit sent now as a resend goes (over its version; a refusal is told); when it is on
    // its way already, once more after that.
    QCoro::Task<> sendNow(QUuid id, QString field);
    // Every owed edit once: held notes through retryDue, the others here.
    QCoro::Task<> retryNow();
    // The backend answered a request (or the live connection came back): send what waits for it.
    void backendAnswered();

    // The oldest notice not dealt with yet.
    std::optional<QString> notice() const;
    QString noticeText() const;
    // How many notices wait, the one shown included.
    int noticeCount() const;
    // The words the notice is about, to copy or use; empty when it has none.
    QString noticeUnsentText() const;
    // offersApply, offersNewNote or empty.
    QString noticeOffer() const;
    // The shown notice is dealt with: the next one, if any, shows.
    void dismissNotice();
    // The notice's words are written over the newer change after all (offersApply).
    void applyUnsent();
    // The notice's words become a note of their own (offersNewNote).
    QCoro::Task<> saveUnsentAsNote();

Q_SIGNALS:
    // Which notes are failing, or what is owed, changed.
    void changed();
    void retryDue(QUuid noteId);
    // The backend answered an edit that no open page wrote (took it, or refused it because the record
    // changed elsewhere): the lists that show the record still show the value it had before. The app posts "JournalEntriesRefreshed" on it, so the note's row and a page
    // opened from it show what the backend took.
    void sentWithoutPage(QUuid noteId, const QString &field);
    void noticeChanged();
    // The record is gone from the server: its owed edits were dropped and their words offered in the
    // notice. An open page of it writes nothing more.
    void recordGone(QUuid id);

private:
    static QString keyOf(QUuid noteId, const QString &field);
    void refreshFailing();
    void scheduleRetry();
    QCoro::Task<> send(QString key, QUuid noteId, QString field, Json value);
    QCoro::Task<> checkGone(QUuid noteId, QString field);
    void dropNote(QUuid noteId, const QString &field);
    void changedElsewhere(QUuid noteId, const QString &field, const Json &value, const std::exception_ptr &error);
    // What a notice is about: the record, its field, the unsent value and what the field holds now.
    struct Unsent
    {
        QString key;
        QUuid id;
        QString field;
        Json value;
        Json current;
        QString title;
        QString text;
        QString offer;
        QString sentence;
    };
    // Adds `value` to the entry's values sent without an answer; whether it was new there.
    static bool rememberTried(Json &entry, const Json &value);
    QStringList owedKeys() const;
    QStringList unsentKeys() const;
    std::optional<Unsent> firstUnsent() const;
    void addUnsent(const Unsent &unsent);

    AccountDraftStore &m_store;
    Clock &m_clock;
    NoteExists m_noteExists;
    std::map<QString, SendOver> m_senders;
    MakeNote m_makeNote;
    std::map<QString, NoteExists> m_exists;
    QSet<QUuid> m_failing;
    QHash<QUuid, int> m_holds;
    QSet<QString> m_sending;
    QSet<QString> m_sendAgain;
    QSet<QUuid> m_checkingGone;
    bool m_retrying = false;
    std::unique_ptr<ClockTimer> m_retryTimer;
    bool m_retryScheduled = false;
    Clock::Duration m_nextDelay = firstRetry;
    std::optional<Clock::Duration> m_lastAttempt;
};

} // namespace quorvel
