#pragma once

#include "dictation/DictationRecord.h"
#include "support/LastGoodLoads.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;
class DesktopAppLookup;
class DictationService;
class LocalDictationHistoryStore;
class RecentDictationsStore;
class SupabaseService;

// The past dictations and polishes of the dictation page, newest first: this computer's history merged with
// the backend's rows (the backend's copy wins), searched, deleted one by one; with cloud sync off only the
// local history. Lives on the UI thread, as long as its page.
// The search reads the cleaned text, the raw text and the program's name. A delete removes the record from the
// screen, the history file and the recent list, then the backend row unless cloud sync is off or it is a polish,
// and puts it back with "Couldn't delete: …" when that fails.
class DictationHistoryViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool hasRecords READ hasRecords NOTIFY rowsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    static constexpr int backendLimit = 200;

    using KeptRecords = LastGoodLoads<QList<DictationRecord>>;

    struct Collaborators
    {
        SupabaseService &gateway;
        DictationService &service;
        LocalDictationHistoryStore &history;
        RecentDictationsStore &recent;
        const DesktopAppLookup &apps;
        Clock &clock;
        // Where the records of a good load are kept for the next page; none: nowhere.
        KeptRecords *kept = nullptr;
    };

    // Over the app's shared services (QML creates it this way). Starts from the records the signed-in
    // account loaded last, if any; a failed load keeps what is shown and says so in loadError.
    explicit DictationHistoryViewModel(QObject *parent = nullptr);
    explicit DictationHistoryViewModel(Collaborators collaborators, QObject *parent = nullptr);
    // Models made by QML (or by the page's default state) take these instead of the app's (tests: a private
    // gateway).
    static void replaceAppCollaborators(std::optional<Collaborators> collaborators);

    const QList<DictationRecord> &records() const { return m_records; }
    bool hasRecords() const { return !m_records.isEmpty(); }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    // The records whose cleaned text, raw text or app name holds the trimmed search text, ignoring case.
    QList<DictationRecord> filteredRecords() const;
    // One map per filtered record for the list: id, appName, time, text, rawText, language, isPolish, icon.
    // Made again only when the records, the search or the programs read change (each asks the lookup for the
    // program's icon).
    const QVariantList &rows() const;

    QCoro::Task<> load();
    QCoro::Task<> deleteRecord(DictationRecord record);
    // The image file of the target program's icon; empty when it is not installed (asked again next time).
    QString appIcon(const DictationRecord &record);

    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startDelete(const QString &recordId);

Q_SIGNALS:
    void rowsChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void searchTextChanged();

private:
    static Collaborators appCollaborators();
    bool cloudSyncIsOff() const;
    void setRecords(QList<DictationRecord> records);
    void setLoading(bool loading);
    void setLoadError(std::optional<QString> error);

    SupabaseService &m_gateway;
    DictationService &m_service;
    LocalDictationHistoryStore &m_history;
    RecentDictationsStore &m_recent;
    const DesktopAppLookup &m_apps;
    Clock &m_clock;
    KeptRecords *m_kept = nullptr;
    QList<DictationRecord> m_records;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    QString m_searchText;
    mutable QHash<QString, QString> m_appIconCache;
    mutable std::optional<QVariantList> m_rows;
};

} // namespace quorvel
