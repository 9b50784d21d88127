#include "onboarding/GuestOnboardingDraftStore.h"

#include "support/Clock.h"
#include "support/FileReadError.h"
#include "support/FileWriteError.h"
#include "support/Logger.h"
#include "support/UuidText.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString draftFile = u"draft.json"_s;
const QString pendingFile = u"pending.m4a"_s;
const QString receiptFile = u"imported.json"_s;

const Logger &draftLog()
{
    static const Logger logger(u"GuestOnboardingDraft"_s);
    return logger;
}

QString audioNameFor(const QUuid &noteID)
{
    return upperText(noteID) + u".m4a"_s;
}

void writeUserOnly(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && file.write(bytes) == bytes.size()
        && file.commit();
    if (!written) {
        draftLog().warning(u"⚠️", u"Could not write "_s + QFileInfo(path).fileName() + u": "_s + file.errorString());
        throw FileWriteError();
    }
}

QByteArray readLocalFile(const QUrl &url)
{
    QFile file(url.isLocalFile() ? url.toLocalFile() : QString());
    if (!url.isLocalFile() || !file.open(QIODevice::ReadOnly))
        throw FileReadError();
    return file.readAll();
}

std::optional<Json> readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return tryParseJson(file.readAll());
}

} // namespace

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
    load();
}

QString GuestOnboardingDraftStore::pathOf(const QString &name) const
{
    return QDir(m_directory).filePath(name);
}

// No backup-exclusion mark exists for a folder here, so none is set.
void GuestOnboardingDraftStore::makeFolder() const
{
    if (!QDir().mkpath(m_directory)
        || !QFile::setPermissions(m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        draftLog().warning(u"⚠️", u"The guest draft folder could not be made"_s);
        throw FileWriteError();
    }
}

void GuestOnboardingDraftStore::load()
{
    if (const std::optional<Json> json = readJsonFile(pathOf(receiptFile))) {
        try {
            m_receipt = Receipt::fromJson(*json);
        } catch (const JsonDecodingError &) {
            draftLog().warning(u"⚠️", u"The import receipt does not read; ignored"_s);
        }
    }

    const std::optional<Json> json = readJsonFile(pathOf(draftFile));
    if (!json)
        return;
    Draft loaded;
    try {
        loaded = Draft::fromJson(*json);
        loaded.note.validate();
    } catch (const QuorvelError &) {
        draftLog().warning(u"⚠️", u"The guest draft does not read or is not a usable note; ignored"_s);
        return;
    }
    // The one name from the file that becomes a path: it must be the note's own.
    if (loaded.audioName != audioNameFor(loaded.note.id)) {
        draftLog().warning(u"⚠️", u"The guest draft "_s + upperText(loaded.note.id) + u" names another audio file; ignored"_s);
        return;
    }
    m_draft = loaded;
    if (!m_draft->ownerID && m_draft->note.createdAt.msecsTo(m_clock.now()) > expirySeconds * 1000) {
        draftLog().info(u"🗑️", u"The unclaimed guest draft "_s + upperText(loaded.note.id) + u" expired; removed"_s);
        clearDraft();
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
    const QDateTime modified = pending.lastModified();
    if (!pending.isFile() || !modified.isValid())
        return std::nullopt;
    if (modified.msecsTo(m_clock.now()) >= expirySeconds * 1000)
        return std::nullopt;
    return QUrl::fromLocalFile(pending.filePath());
}

void GuestOnboardingDraftStore::stagePendingAudio(const QUrl &recording)
{
    makeFolder();
    writeUserOnly(pathOf(pendingFile), readLocalFile(recording));
}

void GuestOnboardingDraftStore::save(const GuestOnboardingNote &note, const QUrl &audioAt)
{
    note.validate();
    if (m_importing)
        throw GuestOnboardingError(GuestOnboardingErrorKind::alreadyImporting);
    if (m_draft && m_draft->ownerID)
        throw GuestOnboardingError(GuestOnboardingErrorKind::differentAccount);
    makeFolder();
    const QString audioName = audioNameFor(note.id);
    const QByteArray audio = readLocalFile(audioAt);
    if (audio.isEmpty())
        throw GuestOnboardingError(GuestOnboardingErrorKind::missingAudio);
    writeUserOnly(pathOf(audioName), audio);
    // Should this write fail, the audio just written stays behind until the next save or clear.
    const Draft saved{note, std::nullopt, audioName};
    writeUserOnly(pathOf(draftFile), QByteArray::fromStdString(saved.toJson().dump()));
    if (m_draft && m_draft->audioName != audioName)
        QFile::remove(pathOf(m_draft->audioName));
    m_draft = saved;
    QFile::remove(pathOf(pendingFile));
    draftLog().info(u"💾", u"Guest draft "_s + upperText(note.id) + u" saved with "_s + QString::number(audio.size())
                               + u" bytes of audio"_s);
}

QCoro::Task<> GuestOnboardingDraftStore::importDraft(QUuid ownerID, Importer importer)
{
    if (!m_draft)
        co_return;
    if (m_importing)
        throw GuestOnboardingError(GuestOnboardingErrorKind::alreadyImporting);
    if (m_draft->ownerID && *m_draft->ownerID != ownerID)
        throw GuestOnboardingError(GuestOnboardingErrorKind::differentAccount);
    const QString audioPath = pathOf(m_draft->audioName);
    if (!QFileInfo(audioPath).isFile())
        throw GuestOnboardingError(GuestOnboardingErrorKind::missingAudio);

    Draft claimed = *m_draft;
    claimed.ownerID = ownerID;
    writeUserOnly(pathOf(draftFile), QByteArray::fromStdString(claimed.toJson().dump()));
    m_draft = claimed;
    m_importing = true;
    const QUuid noteID = claimed.note.id;
    draftLog().info(u"📤", u"Importing guest draft "_s + upperText(noteID));

    const QPointer<GuestOnboardingDraftStore> alive(this);
    try {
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
    try {
        writeUserOnly(pathOf(receiptFile), QByteArray::fromStdString(made.toJson().dump()));
    } catch (...) {
        m_importing = false;
        throw;
    }
    m_receipt = made;
    clearAll();
    m_importing = false;
    draftLog().info(u"✅", u"Guest draft "_s + upperText(noteID) + u" imported"_s);
}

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

void GuestOnboardingDraftStore::clearDraft()
{
    if (m_draft)
        QFile::remove(pathOf(m_draft->audioName));
    QFile::remove(pathOf(draftFile));
    m_draft.reset();
}

void GuestOnboardingDraftStore::clearAll()
{
    clearDraft();
    QFile::remove(pathOf(pendingFile));
}

} // namespace quorvel
