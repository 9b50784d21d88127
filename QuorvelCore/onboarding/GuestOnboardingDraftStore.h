#pragma once

#include "onboarding/GuestOnboardingNote.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;

// A guest's note and its recording kept in one folder until the first account that signs in claims
// and imports it: "draft.json", "<NOTE-ID>.m4a", a staged "pending.m4a" and the last import's receipt
// "imported.json". Files are this user's only (0600 in a 0700 folder) and written atomically. An
// unclaimed draft expires 7 days after its note was made. Used on the UI thread; a recording is copied, and a
// save's, a claim's, a receipt's and a clear's files written and removed, on a worker, and a save or an import started goes on
// to its end on disk when the store goes meanwhile.
class GuestOnboardingDraftStore : public QObject
{
    Q_OBJECT

public:
    struct Draft
    {
        GuestOnboardingNote note;
        std::optional<QUuid> ownerID; // absent until an account claims the draft
        QString audioName;            // always the note id's upper-case text + ".m4a"

        static Draft fromJson(const Json &json, const JsonOptions &options = {});
        Json toJson(const JsonOptions &options = {}) const;

        friend bool operator==(const Draft &, const Draft &) = default;
    };

    struct Receipt
    {
        QUuid ownerID;
        QUuid noteID;

        static Receipt fromJson(const Json &json, const JsonOptions &options = {});
        Json toJson(const JsonOptions &options = {}) const;

        friend bool operator==(const Receipt &, const Receipt &) = default;
    };

    // Makes the claimed draft a note of the account; throws when the note was not made, and may run
    // again for the same draft after a failure.
    using Importer = std::function<QCoro::Task<>(Draft claimed, QUrl audioURL, QUuid ownerID)>;

    static constexpr qint64 expirySeconds = 604'800;

    // Loads what `directory` holds; unreadable or invalid files count as absent and stay on disk.
    GuestOnboardingDraftStore(QString directory, const Clock &clock, QObject *parent = nullptr);

    const std::optional<Draft> &draft() const { return m_draft; }
    const QString &directory() const { return m_directory; }
    bool importing() const { return m_importing; }
    const std::optional<Receipt> &receipt() const { return m_receipt; }

    std::optional<QUrl> audioURL() const;
    // "pending.m4a" while it is younger than 7 days.
    std::optional<QUrl> pendingAudioURL() const;

    // Copies a local recording to "pending.m4a". Throws FileReadError or FileWriteError.
    QCoro::Task<> stagePendingAudio(QUrl recording);
    // Makes the note and a copy of its recording the unclaimed draft, replacing an unclaimed one: the copy
    // and then "draft.json" are written before the draft changes. Throws GuestOnboardingError
    // (invalidResult, alreadyImporting also while another save runs, differentAccount, missingAudio for an
    // empty recording), FileReadError or FileWriteError. A clearDraft or clearAll while it runs wins.
    QCoro::Task<> save(GuestOnboardingNote note, QUrl audioAt);
    // A save is under way.
    bool saving() const { return m_saving; }
    // Claims the draft for `ownerID` and runs `importer`; on success writes the receipt and removes
    // the draft's files. Does nothing without a draft; refused (alreadyImporting) while a save runs. A
    // failure leaves the draft claimed. The claim is written before the importer runs, and a clearDraft while it
    // is written wins.
    QCoro::Task<> importDraft(QUuid ownerID, Importer importer);

    bool hasImported(const QUuid &ownerID) const;
    std::optional<QUuid> importedNoteID(const QUuid &ownerID) const;

    // Forgets the draft at once and removes its files on a worker, done when the task ends.
    QCoro::Task<> clearDraft();
    // clearDraft and the staged recording; the receipt stays.
    QCoro::Task<> clearAll();

Q_SIGNALS:
    void removalsDone();

private:
    QCoro::Task<> clear(QStringList alsoRemoved);
    // Until every clear asked so far has removed its files.
    QCoro::Task<> removalsSettled();
    QString pathOf(const QString &name) const;
    void load();

    QString m_directory;
    const Clock &m_clock;
    std::optional<Draft> m_draft;
    bool m_importing = false;
    bool m_saving = false;
    // Grows at every clearDraft: a save that began before it leaves nothing behind.
    quint64 m_clears = 0;
    int m_removing = 0;
    std::optional<Receipt> m_receipt;
};

} // namespace quorvel
