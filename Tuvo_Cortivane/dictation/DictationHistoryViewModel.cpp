/*
 * Loads, filters and deletes the records and turns them into the maps the list shows. After
 * construction the records change only through setRecords(), which drops the cached rows and
 * signals; the next call of rows() builds them again from filteredRecords() and appIcon(). load()
 * and deleteRecord() are coroutines that change state on both sides of a wait for the service, so
 * after it each checks that the object still lives before touching a member. startLoad() and
 * startDelete() launch them from QML.
 */
#include "DictationHistoryViewModel.h"

#include "dictation/DictationMerging.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "RelativeDateText.h"
#include "gateway/LoadFailure.h"
#include "gateway/SupabaseService.h"

#include "desktopapps/DesktopAppLookup.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/OwnChangeUndo.h"
#include "support/QuorvelError.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

namespace quorvel {

namespace {

// Names this list among a user's kept records; the constructor and load() must use the same value,
// or a new page would not find what the last one kept.
const QString keptScope = QStringLiteral("dictations");

// Holds a copy: the collaborators name their services by reference, so they are made again, never assigned.
std::optional<DictationHistoryViewModel::Collaborators> &replacedCollaborators()
{
    static std::optional<DictationHistoryViewModel::Collaborators> replaced;
    return replaced;
}

} // namespace

// Reaches only models made afterwards, since a model takes its references in its constructor.
// Passing nullopt brings the app's shared services back.
void DictationHistoryViewModel::replaceAppCollaborators(std::optional<Collaborators> collaborators)
{
    if (collaborators)
        replacedCollaborators().emplace(*collaborators);
    else
        replacedCollaborators().reset();
}

DictationHistoryViewModel::Collaborators DictationHistoryViewModel::appCollaborators()
{
    if (replacedCollaborators())
        return *replacedCollaborators();
    return {SupabaseService::shared(), DictationService::shared(),      LocalDictationHistoryStore::shared(),
            RecentDictationsStore::shared(), DesktopAppLookup::system(), Clock::system(),
            &KeptRecords::shared()};
}

DictationHistoryViewModel::DictationHistoryViewModel(QObject *parent)
    : DictationHistoryViewModel(appCollaborators(), parent)
{
}

DictationHistoryViewModel::DictationHistoryViewModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_gateway(collaborators.gateway)
    , m_service(collaborators.service)
    , m_history(collaborators.history)
    , m_recent(collaborators.recent)
    , m_apps(collaborators.apps)
    , m_clock(collaborators.clock)
    , m_kept(collaborators.kept)
{
    // Lets a new page show the last good load before load() has answered. With nobody signed in,
    // no store or nothing kept, the list starts empty.
    if (const std::optional<QUuid> user = m_gateway.currentUserId(); user && m_kept)
        m_records = m_kept->find(*user, keptScope).value_or(QList<DictationRecord>());
    // The programs read (again): rows made before may lack an icon found now, or show one since removed.
    m_apps.whenChanged(this, [this] {
        // Both caches go before the signal, because a listener may call rows() at once and would
        // otherwise get the old icons.
        m_appIconCache.clear();
        m_rows.reset();
        Q_EMIT rowsChanged();
    });
}

void DictationHistoryViewModel::setSearchText(const QString &text)
{
    m_searchText = text;
    // rows() returns its cached list as long as one is held, so a new search shows only after this
    // reset.
    m_rows.reset();
    Q_EMIT searchTextChanged();
    Q_EMIT rowsChanged();
}

void DictationHistoryViewModel::setRecords(QList<DictationRecord> records)
{
    m_records = std::move(records);
    m_rows.reset();
    Q_EMIT rowsChanged();
}

void DictationHistoryViewModel::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void DictationHistoryViewModel::setLoadError(std::optional<QString> error)
{
    m_loadError = std::move(error);
    Q_EMIT loadErrorChanged();
}

// Counts as off only when a loaded profile says so; while there is no profile the answer is false
// and load() asks the backend.
bool DictationHistoryViewModel::cloudSyncIsOff() const
{
    const std::optional<UserProfile> &profile = m_gateway.userProfile();
    return profile && profile->dictationCloudSync == false;
}

QList<DictationRecord> DictationHistoryViewModel::filteredRecords() const
{
    // A search of blanks alone counts as none and returns every record. " mail " becomes "mail"
    // and finds a record whose app name is "Gmail".
    const QString query = trimmedWhitespaceAndNewlines(m_searchText);
    if (query.isEmpty())
        return m_records;
    const auto holds = [&query](const std::optional<QString> &field) {
        return field && field->contains(query, Qt::CaseInsensitive);
    };
    QList<DictationRecord> kept;
    for (const DictationRecord &record : m_records) {
        if (holds(record.cleanedText) || holds(record.rawText) || holds(record.appName))
            kept.append(record);
    }
    return kept;
}

// Returns a reference into the cache, which holds only until the next reset of m_rows; a caller
// that keeps the list longer must copy it.
const QVariantList &DictationHistoryViewModel::rows() const
{
    if (m_rows)
        return *m_rows;
    // Read once, so that all rows tell their age from the same instant. The texts do not age by
    // themselves; they are made anew with the rows.
    const QDateTime now = m_clock.now();
    QVariantList rows;
    for (const DictationRecord &record : filteredRecords()) {
        // The cast is sound because appIcon() writes nothing but the mutable icon cache.
        const QString icon = const_cast<DictationHistoryViewModel *>(this)->appIcon(record);
        rows.append(QVariantMap{
            {QStringLiteral("recordId"), upperText(record.id)},
            {QStringLiteral("appName"), record.appName.value_or(QStringLiteral("Unknown app"))},
            {QStringLiteral("time"), relativeDateText(record.createdAt, now)},
            {QStringLiteral("text"), record.cleanedText.value_or(QString())},
            {QStringLiteral("rawText"), record.rawText.value_or(QString())},
            {QStringLiteral("language"), record.language ? upperCased(*record.language) : QString()},
            {QStringLiteral("isPolish"), record.isPolish()},
            {QStringLiteral("icon"), icon.isEmpty() ? QString() : QUrl::fromLocalFile(icon).toString()},
        });
    }
    m_rows = std::move(rows);
    return *m_rows;
}

QString DictationHistoryViewModel::appIcon(const DictationRecord &record)
{
    if (!record.appBundleId || record.appBundleId->isEmpty())
        return {};
    const auto cached = m_appIconCache.constFind(*record.appBundleId);
    if (cached != m_appIconCache.cend())
        return *cached;
    const std::optional<DesktopApp> app = m_apps.find(*record.appBundleId);
    // A miss is returned without being cached, so the next build of the rows asks again.
    if (!app || app->iconPath.isEmpty())
        return {};
    m_appIconCache.insert(*record.appBundleId, app->iconPath);
    return app->iconPath;
}

void DictationHistoryViewModel::startLoad()
{
    fireAndForget(load(), QStringLiteral("DictationHistoryViewModel.load"));
}

// Takes the id as rows() wrote it. Text that is no UUID, or an id no longer in the list, does
// nothing.
void DictationHistoryViewModel::startDelete(const QString &recordId)
{
    const std::optional<QUuid> id = parseUuidText(recordId);
    if (!id)
        return;
    for (const DictationRecord &record : m_records) {
        if (record.id == *id) {
            // The record is passed by value and the loop left at once, because deleteRecord()
            // replaces m_records, the list being walked here.
            fireAndForget(deleteRecord(record), QStringLiteral("DictationHistoryViewModel.delete"));
            return;
        }
    }
}

QCoro::Task<> DictationHistoryViewModel::load()
{
    // The page may close during the wait and destroy this object; the pointer then turns null, and
    // no member may be used.
    QPointer<DictationHistoryViewModel> self(this);
    setLoading(true);
    setLoadError(std::nullopt);
    if (cloudSyncIsOff()) {
        setRecords(m_history.load());
        setLoading(false);
        co_return;
    }
    // Remembered before the wait, to be compared with the account signed in after it.
    const std::optional<QUuid> userId = m_gateway.currentUserId();
    QList<DictationRecord> rows;
    std::exception_ptr failure;
    try {
        rows = co_await m_service.fetchRecent(backendLimit);
    } catch (const std::exception &) {
        // Carried out of the handler so that a failed fetch passes the same two checks below as a
        // good one.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Rows of an account that is no longer signed in are not shown.
    if (m_gateway.currentUserId() != userId) {
        setLoading(false);
        co_return;
    }
    if (!failure) {
        setRecords(LocalDictationHistory::merged(m_history.load(), rows, m_clock.now(), false));
        // Runs after setRecords(), so the merged list is kept and not the backend's rows alone.
        if (m_kept && userId)
            m_kept->keep(*userId, keptScope, m_records);
    } else {
        // What is shown stays; with nothing shown, this computer's own history stands in.
        const bool nothingShown = m_records.isEmpty();
        // The flag was read before this call fills the list, since it also picks the message
        // below: "load" when nothing was shown, "refresh" otherwise.
        if (nothingShown)
            setRecords(m_history.load());
        setLoadError(reportLoadFailure(Logger(QStringLiteral("DictationHistory")), QStringLiteral("load"),
                                       nothingShown ? QStringLiteral("Couldn't load your dictations.")
                                                    : QStringLiteral("Couldn't refresh your dictations."),
                                       failure));
    }
    setLoading(false);
}

QCoro::Task<> DictationHistoryViewModel::deleteRecord(DictationRecord record)
{
    QPointer<DictationHistoryViewModel> self(this);
    const auto sameRecord = [](const DictationRecord &a, const DictationRecord &b) { return a.id == b.id; };
    const qsizetype place = std::find_if(m_records.cbegin(), m_records.cend(),
                                         [&](const DictationRecord &held) { return sameRecord(held, record); })
                            - m_records.cbegin();
    // In a list A, B, C, deleting B gives place 1. An id that is not there gives place 3, the
    // size, so the record counts as unlisted and is not put back later.
    const bool listed = place < m_records.size();
    const DictationRecord removed = listed ? m_records[place] : record;
    QList<DictationRecord> kept = m_records;
    kept.removeIf([&record](const DictationRecord &held) { return held.id == record.id; });
    setRecords(std::move(kept));
    m_history.remove(record.id);
    m_recent.removeRecord(record.id);
    // Up to here nothing has waited, so the row is gone from the screen at once; only a synced
    // dictation goes on to the backend.
    if (cloudSyncIsOff() || record.isPolish())
        co_return;
    std::exception_ptr failure;
    try {
        co_await m_service.deleteDictation(record.id);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    // Only this record returns; records deleted or loaded meanwhile stay as they are now.
    QList<DictationRecord> records = m_records;
    // Works on a copy of the present list, not the one from before the wait. The error below is
    // set even when nothing is put back.
    if (listed && putBackRemoved(records, removed, place, sameRecord))
        setRecords(std::move(records));
    setLoadError(reportLoadFailure(Logger(QStringLiteral("DictationHistory")), QStringLiteral("delete"),
                                   QStringLiteral("Couldn't delete the dictation."), failure));
}

} // namespace quorvel
