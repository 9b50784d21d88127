#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include "export/DataExportService.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class LocalDictationHistoryStore;
class Preferences;
class ProfileGateway;
class RecentDictationsStore;
class SupabaseService;
struct FilePanel;

// The Privacy page: analytics consent, the two profile flags (audio deletion, dictation sync), deleting
// the dictation history here and on the server, and exporting everything into a folder the user picks.
// Outcomes of the backend actions and the export are one success and one failure text under the export row.
// The folder is picked through FileChooser ("Export Here").
class PrivacySettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool analyticsConsent READ analyticsConsent WRITE setAnalyticsConsent NOTIFY analyticsConsentChanged)
    Q_PROPERTY(bool deleteAudioAfterTranscription READ deleteAudioAfterTranscription NOTIFY profileChanged)
    Q_PROPERTY(bool dictationCloudSync READ dictationCloudSync NOTIFY profileChanged)
    Q_PROPERTY(QString syncExplanation READ syncExplanation NOTIFY profileChanged)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY stateChanged)
    // While an export runs: how many notes and tasks it has read ("1,500 notes and 320 tasks read…").
    Q_PROPERTY(QString exportProgress READ exportProgress NOTIFY stateChanged)
    Q_PROPERTY(bool isClearingHistory READ isClearingHistory NOTIFY stateChanged)
    Q_PROPERTY(bool confirmClearHistory READ confirmClearHistory NOTIFY stateChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

public:
    struct Services
    {
        SupabaseService &gateway;
        // Writes the two flags, then reloads the published profile.
        std::shared_ptr<ProfileGateway> profiles;
        Preferences &preferences;
        std::function<bool()> hasConsent;
        std::function<void(std::optional<QString>)> grantConsent;
        std::function<void()> revokeConsent;
        LocalDictationHistoryStore &history;
        RecentDictationsStore *recent;
        // Deletes every dictation row of the signed-in user.
        std::function<QCoro::Task<>()> deleteServerHistory;
        // An empty list is a cancel.
        std::function<QCoro::Task<QList<QUrl>>(FilePanel)> chooseFolder;
        // `progress` hears the rows read so far after every page.
        std::function<QCoro::Task<DataExportBundle>(QString folder, DataExportService::ProgressHandler progress)>
            exportInto;
        // The written files, to be shown selected in the file manager; `unanswered` hears their folder when
        // no file manager answered.
        std::function<void(QStringList files, std::function<void(QString folder)> unanswered)> reveal;
    };

    // Over the app's shared services.
    explicit PrivacySettingsPageState(QObject *parent = nullptr);
    PrivacySettingsPageState(Services services, QObject *parent = nullptr);
    ~PrivacySettingsPageState() override;

    bool analyticsConsent() const;
    // Marks the question answered ("mac.analyticsConsent.answered") whichever way it goes.
    void setAnalyticsConsent(bool allowed);
    bool deleteAudioAfterTranscription() const;
    bool dictationCloudSync() const;
    QString syncExplanation() const;
    bool isExporting() const { return m_isExporting; }
    QString exportProgress() const { return m_exportProgress.value_or(QString()); }
    bool isClearingHistory() const { return m_isClearingHistory; }
    bool confirmClearHistory() const { return m_confirmClearHistory; }
    QString statusMessage() const { return m_statusMessage.value_or(QString()); }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    bool hasStatusMessage() const { return m_statusMessage.has_value(); }
    bool hasErrorMessage() const { return m_errorMessage.has_value(); }

    // "Exported 3 entries, 0 tasks and 1 projects.": the counts as plain numbers, no singular forms.
    static QString exportedSentence(const DataExportBundle &bundle);

    // The page came on screen: the profile is read again so the two flags show the server's values.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void setDeleteAudioAfterTranscription(bool enabled);
    Q_INVOKABLE void setDictationCloudSync(bool enabled);
    Q_INVOKABLE void askToDeleteHistory();
    Q_INVOKABLE void dismissDeleteHistory();
    Q_INVOKABLE void deleteDictationHistory();
    // Asks for a folder, then exports into it.
    Q_INVOKABLE void exportEverything();
    // The export itself, into a folder already chosen (a local path).
    void exportInto(const QString &folder);

Q_SIGNALS:
    void analyticsConsentChanged();
    void profileChanged();
    void stateChanged();

private:
    enum class Flag { deleteAudio, cloudSync };
    static QCoro::Task<> saveFlag(QPointer<PrivacySettingsPageState> page, std::shared_ptr<ProfileGateway> profiles,
                                  Flag flag, bool enabled);
    static QCoro::Task<> deleteOnServer(QPointer<PrivacySettingsPageState> page, std::function<QCoro::Task<>()> call);
    static QCoro::Task<> chooseThenExport(QPointer<PrivacySettingsPageState> page,
                                          std::function<QCoro::Task<QList<QUrl>>(FilePanel)> choose);
    using ExportCall = std::function<QCoro::Task<DataExportBundle>(QString, DataExportService::ProgressHandler)>;
    static QCoro::Task<> runExport(QPointer<PrivacySettingsPageState> page, ExportCall exportInto, QString folder);
    void exportFinished(const DataExportBundle *bundle, std::exception_ptr failure);
    void exportRead(const DataExportProgress &progress);
    // Shows the files; where no file manager answers, the line on show says where they are.
    void revealExported(QStringList files);

    Services m_services;
    bool m_isExporting = false;
    bool m_isClearingHistory = false;
    bool m_confirmClearHistory = false;
    bool m_isChoosingFolder = false;
    std::optional<QString> m_statusMessage;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_exportProgress;
};

} // namespace quorvel
