/*
 * Keeps at most one guest draft in memory along with its files, and hands it to an account through
 * an import that leaves a receipt. Disk writes and removals run off the thread, so each operation
 * can be interrupted by others while it waits. `m_saving` and `m_importing` refuse overlapping
 * saves and imports, `m_clears` tells a waiting operation that the draft was cleared meanwhile,
 * and `m_removing` makes new writes wait for running deletions. After each wait the operations
 * check that the store still exists before touching its members.
 */
#include "onboarding/GuestOnboardingDraftStore.h"

#include "onboarding/GuestDraftFiles.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/OffThread.h"
#include "support/SignalWake.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace GuestDraftFiles;

namespace {

const Logger &draftLog()
{
    return GuestDraftFiles::log();
}

// Derived from the note's id alone, so saving a note again replaces its own audio, and `load` can
// recompute the name to check the one in the file.
QString audioNameFor(const QUuid &noteID)
{
    return upperText(noteID) + u".m4a"_s;
}

} // namespace

// `ownerID` is optional because a draft has no owner until an import claims it. The keys must stay
// those `toJson` writes, or stored drafts no longer load.
GuestOnboardingDraftStore::Draft GuestOnboardingDraftStore::Draft::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return Draft{reader.required<GuestOnboardingNote>("note"), reader.optional<QUuid>("ownerID"),
                 reader.required<QString>("audioName")};
}

Json GuestOnboardingDraftStore::Draft::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("note", note).setOptional("ownerID", ownerID).set("audioName", audioName);
    return writer.take();
}

GuestOnboardingDraftStore::Receipt GuestOnboardingDraftStore::Receipt::fromJson(const Json &json,
                                                                                const JsonOptions &options)
{
    const JsonReader reader(json, options);
    return Receipt{reader.required<QUuid>("ownerID"), reader.required<QUuid>("noteID")};
}

Json GuestOnboardingDraftStore::Receipt::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("ownerID", ownerID).set("noteID", noteID);
    return writer.take();
}

GuestOnboardingDraftStore::GuestOnboardingDraftStore(QString directory, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_clock(clock)
{
    // Runs after the members it reads are set, and without waiting, so the getters reflect the
    // disk as soon as the store exists.
    load();
}

QString GuestOnboardingDraftStore::pathOf(const QString &name) const
{
    return QDir(m_directory).filePath(name);
}

// Reads the receipt and the draft independently: a receipt that does not decode leaves `m_receipt`
// empty and the draft is still tried.
void GuestOnboardingDraftStore::load()
{
    if (const std::optional<Json> json = readJson(pathOf(receiptFile))) {
        try {
            m_receipt = Receipt::fromJson(*json);
        } catch (const JsonDecodingError &) {
            draftLog().warning(u"⚠️", u"The import receipt does not read; ignored"_s);
        }
    }

    const std::optional<Json> json = readJson(pathOf(draftFile));
    if (!json)
        return;
    Draft loaded;
    try {
        loaded = Draft::fromJson(*json);
        loaded.note.validate();
    } catch (const QuorvelError &) {
        draftLog().warning(u"⚠️", u"The guest draft does not read or is not a usable note; ignored"_s);
        // Ignored, not deleted: the file stays until a save replaces it or a clear removes it.
        return;
    }
    // The one name from the file that becomes a path: it must be the note's own.
    if (loaded.audioName != audioNameFor(loaded.note.id)) {
        draftLog().warning(u"⚠️", u"The guest draft "_s + upperText(loaded.note.id) + u" names another audio file; ignored"_s);
        return;
    }
    // Set before the expiry test because `clear` takes the audio file's name from `m_draft`;
    // without it the audio would stay behind.
    m_draft = loaded;
    // Only an unclaimed draft expires; a claimed one is kept so that its account can repeat the
    // import. A draft exactly at the limit still counts.
    if (!m_draft->ownerID && m_draft->note.createdAt.msecsTo(m_clock.now()) > expirySeconds * 1000) {
        draftLog().info(u"🗑️", u"The unclaimed guest draft "_s + upperText(loaded.note.id) + u" expired; removed"_s);
        // A QCoro task starts running at once, so `m_draft` is already empty when this returns and
        // only the deletion goes on in the background.
        fireAndForget(clearDraft(), u"GuestOnboardingDraftStore.expired"_s);
    }
}

std::optional<QUrl> GuestOnboardingDraftStore::audioURL() const
{
    if (!m_draft)
        return std::nullopt;
    return QUrl::fromLocalFile(pathOf(m_draft->audioName));
}

std::optional<QUrl> GuestOnboardingDraftStore::pendingAudioURL() const
{
    const QFileInfo pending(pathOf(pendingFile));
    // Staging writes a new file, so its modification time serves as the time of staging.
    const QDateTime modified = pending.lastModified();
    if (!pending.isFile() || !modified.isValid())
        return std::nullopt;
    // Unlike a saved draft, a staged recording that is exactly at the limit has already expired.
    if (modified.msecsTo(m_clock.now()) >= expirySeconds * 1000)
        return std::nullopt;
    return QUrl::fromLocalFile(pending.filePath());
}

QCoro::Task<> GuestOnboardingDraftStore::stagePendingAudio(QUrl recording)
{
    const QPointer<GuestOnboardingDraftStore> alive(this);
    // A deletion still running may include pending.m4a and would otherwise remove the recording
    // staged here.
    co_await removalsSettled();
    if (!alive)
        co_return;
    // The directory is copied into the lambda, so the worker needs nothing from the store, which
    // may be gone by then.
    co_await runOffThread([directory = m_directory, recording = std::move(recording)] { stage(directory, recording); });
}

// Refuses first, then writes the files, and changes `m_draft` last, so a failed save leaves the
// earlier draft in memory. The draft is stored without an owner.
QCoro::Task<> GuestOnboardingDraftStore::save(GuestOnboardingNote note, QUrl audioAt)
{
    note.validate();
    if (m_importing || m_saving)
        throw GuestOnboardingError(GuestOnboardingErrorKind::alreadyImporting);
    // A claimed draft belongs to an account whose import may be unfinished, so a new note must not
    // replace it.
    if (m_draft && m_draft->ownerID)
        throw GuestOnboardingError(GuestOnboardingErrorKind::differentAccount);
    const QString audioName = audioNameFor(note.id);
    const Draft saved{note, std::nullopt, audioName};
    const QString directory = m_directory;
    const quint64 clears = m_clears;
    // Set before the first wait; otherwise a second save could pass the check above while this one
    // is suspended.
    m_saving = true;

    const QPointer<GuestOnboardingDraftStore> alive(this);
    qint64 copied = 0;
    try {
        co_await removalsSettled();
        if (!alive)
            co_return;
        // `m_draft` is read after the wait, so a clear in between leaves no replaced name to
        // remove.
        copied = co_await runOffThread([directory, audioAt = std::move(audioAt),
                                        draft = QByteArray::fromStdString(saved.toJson().dump()), audioName,
                                        replaced = m_draft ? m_draft->audioName : QString()] {
            return writeDraft(directory, audioAt, draft, audioName, replaced);
        });
    } catch (...) {
        if (alive)
            m_saving = false;
        throw;
    }
    if (!alive)
        co_return;
    // A clear during the write could not know the new audio's name, as `m_draft` was not set yet.
    // With a count of 4 at the start, one clear makes it 5 and the new files are removed here.
    if (m_clears != clears) {
        // Still saving meanwhile: another save would write the same names.
        co_await runOffThread([directory, audioName] { removeFiles(directory, {audioName, draftFile}); });
        if (!alive)
            co_return;
        m_saving = false;
        draftLog().info(u"🗑️", u"Guest draft "_s + upperText(note.id) + u" cleared while it was saved"_s);
        co_return;
    }
    m_saving = false;
    m_draft = saved;
    draftLog().info(u"💾", u"Guest draft "_s + upperText(note.id) + u" saved with "_s + QString::number(copied)
                               + u" bytes of audio"_s);
}

// Works in three stages: the claim is written to disk, the importer runs, then the receipt
// replaces the draft's files. A failure in the importer keeps the claim, so the same account can
// try again.
QCoro::Task<> GuestOnboardingDraftStore::importDraft(QUuid ownerID, Importer importer)
{
    // A save under way may be making the draft: refused, not taken for "no draft".
    if (m_saving)
        throw GuestOnboardingError(GuestOnboardingErrorKind::alreadyImporting);
    if (!m_draft)
        co_return;
    if (m_importing)
        throw GuestOnboardingError(GuestOnboardingErrorKind::alreadyImporting);
    // An unclaimed draft or one claimed by the same account passes. After a failed import by A, A
    // may repeat it, while B is refused.
    if (m_draft->ownerID && *m_draft->ownerID != ownerID)
        throw GuestOnboardingError(GuestOnboardingErrorKind::differentAccount);
    const QString audioPath = pathOf(m_draft->audioName);
    // Checked before claiming, so that missing audio does not tie the draft to an account.
    if (!QFileInfo(audioPath).isFile())
        throw GuestOnboardingError(GuestOnboardingErrorKind::missingAudio);

    Draft claimed = *m_draft;
    claimed.ownerID = ownerID;
    const QString directory = m_directory;
    const quint64 clears = m_clears;
    // Importing from here on: a save or another import meanwhile is refused.
    m_importing = true;
    const QPointer<GuestOnboardingDraftStore> alive(this);
    try {
        co_await removalsSettled();
        if (!alive)
            co_return;
        // The claim reaches the disk before the importer runs, so that after a restart in
        // mid-import another account is still refused.
        co_await runOffThread([path = pathOf(draftFile), claim = QByteArray::fromStdString(claimed.toJson().dump())] {
            writeUserOnly(path, claim);
        });
    } catch (...) {
        if (alive)
            m_importing = false;
        throw;
    }
    if (!alive)
        co_return;
    if (m_clears != clears) {
        // Cleared while the claim was written: the claim goes too, and there is nothing to import.
        co_await runOffThread([directory] { removeFiles(directory, {draftFile}); });
        if (alive)
            m_importing = false;
        co_return;
    }
    // Memory follows only once the claim is on disk; had that write failed, the draft would still
    // be unclaimed here.
    m_draft = claimed;
    const QUuid noteID = claimed.note.id;
    draftLog().info(u"📤", u"Importing guest draft "_s + upperText(noteID));

    try {
        // The importer gets the local copy, so a clear that resets `m_draft` during the import
        // does not pull the draft away from it.
        QCoro::Task<> importing = importer(claimed, QUrl::fromLocalFile(audioPath), ownerID);
        co_await std::move(importing);
    } catch (...) {
        if (alive) {
            m_importing = false;
            draftLog().warning(u"⚠️", u"Importing guest draft "_s + upperText(noteID) + u" failed; it stays claimed"_s);
        }
        throw;
    }
    if (!alive)
        co_return;

    const Receipt made{ownerID, noteID};
    // If this stage fails, a repeated import runs the importer again for the same note id.
    try {
        // The receipt first: when it cannot be written the draft's files stay for the import to run again.
        co_await runOffThread([directory, receipt = QByteArray::fromStdString(made.toJson().dump()),
                               audioName = claimed.audioName] {
            writeUserOnly(QDir(directory).filePath(receiptFile), receipt);
            // `m_importing` is still set, so no save can have put a newer draft.json here for this
            // to delete.
            removeFiles(directory, {audioName, draftFile, pendingFile});
        });
    } catch (...) {
        if (alive)
            m_importing = false;
        throw;
    }
    if (!alive)
        co_return;
    // There is no wait between these updates, so other code on this thread sees the receipt and
    // the missing draft together.
    m_receipt = made;
    ++m_clears;
    m_draft.reset();
    m_importing = false;
    draftLog().info(u"✅", u"Guest draft "_s + upperText(noteID) + u" imported"_s);
}

// A single receipt is held, and each import replaces it, so this answers for the latest importing
// account only. Clearing leaves the receipt in place.
bool GuestOnboardingDraftStore::hasImported(const QUuid &ownerID) const
{
    return m_receipt && m_receipt->ownerID == ownerID;
}

std::optional<QUuid> GuestOnboardingDraftStore::importedNoteID(const QUuid &ownerID) const
{
    if (!hasImported(ownerID))
        return std::nullopt;
    return m_receipt->noteID;
}

// Leaves a staged pending.m4a alone, which `clearAll` removes as well.
QCoro::Task<> GuestOnboardingDraftStore::clearDraft()
{
    return clear({});
}

QCoro::Task<> GuestOnboardingDraftStore::clearAll()
{
    return clear({pendingFile});
}

QCoro::Task<> GuestOnboardingDraftStore::clear(QStringList alsoRemoved)
{
    // Counted even when there is no draft in memory, because a save under way may be about to make
    // one.
    ++m_clears;
    QStringList names = std::move(alsoRemoved);
    // The name has to be taken before the reset below, which forgets it.
    if (m_draft)
        names.append(m_draft->audioName);
    names.append(draftFile);
    m_draft.reset();
    // The files go on a worker; a save, claim or staging asked after this waits for them.
    const QPointer<GuestOnboardingDraftStore> alive(this);
    // A count and not a flag, since clears can overlap: with two running, the first to finish
    // leaves 1 and only the second wakes the waiters.
    ++m_removing;
    std::exception_ptr failure;
    try {
        co_await runOffThread([directory = m_directory, names = std::move(names)] { removeFiles(directory, names); });
    } catch (...) {
        // Held back so that the count still goes down and the signal is sent; otherwise waiting
        // operations would stay suspended after a failure.
        failure = std::current_exception();
    }
    if (alive && --m_removing == 0)
        Q_EMIT removalsDone();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> GuestOnboardingDraftStore::removalsSettled()
{
    const QPointer<GuestOnboardingDraftStore> alive(this);
    // Tested again after each wake, because another clear may have started before this resumes.
    // `alive` comes first, as the count belongs to the store.
    while (alive && m_removing > 0)
        co_await SignalWake(this, &GuestOnboardingDraftStore::removalsDone);
}

} // namespace quorvel
