/*
 * Backs the Privacy page by joining the published profile, the local dictation stores, the server
 * calls and the export. QML calls start static coroutines that hold a QPointer to the page and
 * their own copies of what they call, so the work can go on after the page closes and only its
 * report is dropped. Results come back as one status or one error text, announced through
 * stateChanged. The two profile flags are not stored here: they are read from the gateway's
 * profile each time, and profileChanged makes QML read them again.
 */
#include "PrivacySettingsPageState.h"

#include "account/ProfileGateway.h"
#include "analytics/ConsentAnalyticsService.h"
#include "dictation/DictationService.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "export/DataExportService.h"
#include "export/ExportCompanionError.h"
#include "gateway/SupabaseService.h"
#include "FileManagerReveal.h"
#include "SafeLinkOpener.h"
#include "FirstRunPromptKeys.h"
#include "preferences/SettingsPreferences.h"
#include "FileChooser.h"
#include "support/ErrorDescription.h"
#include "support/QuorvelError.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The fallback text handed to describeError for each kind of failure on this page.
const QString generalFailure = u"Something went wrong. Please try again."_s;

QCoro::Task<DataExportBundle> exportForCurrentUser(QString folder, DataExportService::ProgressHandler progress)
{
    // The service is read for whoever is signed in now and lives in this frame for the whole export.
    const DataExportService service = DataExportService::forCurrentUser();
    co_return co_await service.exportData(std::move(folder), std::move(progress));
}

PrivacySettingsPageState::Services privacyPageServices()
{
    // Filled in by position, so the entries must stay in the order of the fields of Services.
    return {SupabaseService::shared(),
            std::make_shared<ProfileGateway>(SupabaseService::shared()),
            SettingsPreferences::standard(),
            [] { return ConsentAnalyticsService::shared().hasConsent(); },
            [](std::optional<QString> id) { ConsentAnalyticsService::shared().grantConsent(id); },
            [] { ConsentAnalyticsService::shared().revokeConsent(); },
            LocalDictationHistoryStore::shared(),
            &RecentDictationsStore::shared(),
            [] { return DictationService::shared().deleteAll(); },
            [](FilePanel panel) { return FileChooser::shared().choose(std::move(panel)); },
            &exportForCurrentUser,
            [](QStringList files, std::function<void(QString)> unanswered) {
                showInFileManager(files, QDBusConnection::sessionBus(), [unanswered](QString folder) {
                    // The folder is opened first, then the page is told so that it can add the
                    // location to its message.
                    SafeLinkOpener::shared().openFolder(folder);
                    if (unanswered)
                        unanswered(folder);
                });
            }};
}

// Holds the gateway for the whole load: the page may close first.
QCoro::Task<> reloadProfile(std::shared_ptr<ProfileGateway> profiles)
{
    co_await profiles->loadUserProfile();
}

// Gives a reference to the gateway's own profile, not a copy. Read it at once and don't keep it
// across a co_await, since a reload may change it.
const std::optional<UserProfile> &publishedProfile(const SupabaseService &gateway)
{
    return gateway.userProfile();
}

} // namespace

PrivacySettingsPageState::PrivacySettingsPageState(QObject *parent)
    : PrivacySettingsPageState(privacyPageServices(), parent)
{
}

PrivacySettingsPageState::PrivacySettingsPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // A profile reloaded by any part of the app reaches the page this way, so both flags and the
    // explanation are read again.
    connect(&m_services.gateway, &SupabaseService::userProfileChanged, this, &PrivacySettingsPageState::profileChanged);
}

PrivacySettingsPageState::~PrivacySettingsPageState() = default;

bool PrivacySettingsPageState::analyticsConsent() const
{
    // With no hasConsent function the page reads as not consented.
    return m_services.hasConsent && m_services.hasConsent();
}

void PrivacySettingsPageState::setAnalyticsConsent(bool allowed)
{
    // The same key the first-run prompt sets, so a choice made here also counts as an answer to
    // that question.
    m_services.preferences.setBool(FirstRunPromptKeys::analyticsConsentAnswered, true);
    if (!allowed) {
        m_services.revokeConsent();
    } else {
        // The id comes from the published profile, so consent given before a profile is loaded is
        // granted without one.
        const std::optional<UserProfile> &profile = publishedProfile(m_services.gateway);
        m_services.grantConsent(profile ? std::optional(lowerText(profile->id)) : std::nullopt);
    }
    Q_EMIT analyticsConsentChanged();
}

bool PrivacySettingsPageState::deleteAudioAfterTranscription() const
{
    // False both when no profile is loaded and when the profile has no value for this flag.
    const std::optional<UserProfile> &profile = publishedProfile(m_services.gateway);
    return profile && profile->deleteAudioAfterTranscription.value_or(false);
}

bool PrivacySettingsPageState::dictationCloudSync() const
{
    const std::optional<UserProfile> &profile = publishedProfile(m_services.gateway);
    return profile && profile->dictationCloudSync.value_or(false);
}

QString PrivacySettingsPageState::syncExplanation() const
{
    // Follows the stored flag, not the switch's requested position: the text changes when the
    // profile does.
    if (dictationCloudSync())
        return u"Sent to be transcribed, then stored on our servers so your history follows you between devices, and deleted after 30 days. The audio is never stored. Apple Watch dictation needs this on."_s;
    return u"Sent to be transcribed, then kept only on this computer as a temporary history. The text is never saved to our database and the audio is never stored. Apple Watch dictation needs this turned on."_s;
}

QString PrivacySettingsPageState::exportedSentence(const DataExportBundle &bundle)
{
    // QString::number puts in no group separators, so 1500 entries read as "1500", unlike the
    // progress text with its "1,500".
    return u"Exported "_s + QString::number(bundle.entryCount) + u" entries, "_s + QString::number(bundle.taskCount)
           + u" tasks and "_s + QString::number(bundle.projectCount) + u" projects."_s;
}

void PrivacySettingsPageState::appear()
{
    // The page sets no error text for a failed load; the flags go on showing the last published
    // profile.
    fireAndForget(reloadProfile(m_services.profiles), u"privacy page profile load"_s);
}

void PrivacySettingsPageState::setDeleteAudioAfterTranscription(bool enabled)
{
    // Only the error is cleared, so an earlier success text stays on show while the flag is saved.
    m_errorMessage.reset();
    Q_EMIT stateChanged();
    fireAndForget(saveFlag(this, m_services.profiles, Flag::deleteAudio, enabled), u"privacy flag save"_s);
    // The switch shows the stored value until the reloaded profile arrives.
    Q_EMIT profileChanged();
}

void PrivacySettingsPageState::setDictationCloudSync(bool enabled)
{
    m_errorMessage.reset();
    Q_EMIT stateChanged();
    fireAndForget(saveFlag(this, m_services.profiles, Flag::cloudSync, enabled), u"privacy flag save"_s);
    // The new value isn't published yet, so this puts the switch back to the stored one while the
    // save runs.
    Q_EMIT profileChanged();
}

// Parameters by value: the page may close while the write runs.
QCoro::Task<> PrivacySettingsPageState::saveFlag(QPointer<PrivacySettingsPageState> page,
                                                 std::shared_ptr<ProfileGateway> profiles, Flag flag, bool enabled)
{
    // Kept beyond the catch block so that the page can be checked before the failure is described.
    std::exception_ptr failure;
    try {
        if (flag == Flag::deleteAudio)
            co_await profiles->saveDeleteAudioAfterTranscription(enabled);
        else
            co_await profiles->saveDictationCloudSync(enabled);
    } catch (...) {
        failure = std::current_exception();
    }
    // A successful save needs no message: the gateway's reloaded profile reaches the page through
    // userProfileChanged.
    if (!page || !failure)
        co_return;
    page->m_errorMessage = u"Couldn't save that setting: "_s + describeError(failure, generalFailure);
    Q_EMIT page->stateChanged();
    // The write failed, so QML reads the stored flag again and the switch doesn't stay on the
    // refused value.
    Q_EMIT page->profileChanged();
}

void PrivacySettingsPageState::askToDeleteHistory()
{
    // Only raises the question; nothing is deleted until deleteDictationHistory() is called.
    m_confirmClearHistory = true;
    Q_EMIT stateChanged();
}

void PrivacySettingsPageState::dismissDeleteHistory()
{
    m_confirmClearHistory = false;
    Q_EMIT stateChanged();
}

void PrivacySettingsPageState::deleteDictationHistory()
{
    // Closes the question and clears both old messages in the same change that marks the deletion
    // as running. deleteOnServer() ends that running state.
    m_confirmClearHistory = false;
    m_isClearingHistory = true;
    m_errorMessage.reset();
    m_statusMessage.reset();
    Q_EMIT stateChanged();
    // This computer's copy goes at once, whatever the server answers.
    m_services.history.clearAll();
    if (m_services.recent) {
        // Cancelled before the list is emptied, because a refresh finishing afterwards could fill
        // it with the old entries again.
        m_services.recent->cancelRefresh();
        m_services.recent->setRecent({});
    }
    fireAndForget(deleteOnServer(this, m_services.deleteServerHistory), u"dictation history deletion"_s);
}

QCoro::Task<> PrivacySettingsPageState::deleteOnServer(QPointer<PrivacySettingsPageState> page,
                                                       std::function<QCoro::Task<>()> call)
{
    // `call` is a copy owned by this frame, so the function object lives until the server has
    // answered even if the page and its services go first. A thrown error becomes a value in
    // `result` here.
    const CallFailure result = co_await failureOf(call());
    if (!page)
        co_return;
    page->m_isClearingHistory = false;
    // The local history is already gone and isn't put back, so the text says which half succeeded.
    if (result.error)
        page->m_errorMessage = u"Deleted on this computer, but couldn't reach the server: "_s + describeError(result.error, generalFailure);
    else
        page->m_statusMessage = u"Dictation history deleted."_s;
    Q_EMIT page->stateChanged();
}

void PrivacySettingsPageState::exportEverything()
{
    // One folder dialog and one export at a time: a second press does nothing while either is open
    // or running.
    if (m_isExporting || m_isChoosingFolder)
        return;
    // No stateChanged here, as no property shows this flag.
    m_isChoosingFolder = true;
    fireAndForget(chooseThenExport(this, m_services.chooseFolder), u"export folder choice"_s);
}

QCoro::Task<> PrivacySettingsPageState::chooseThenExport(QPointer<PrivacySettingsPageState> page,
                                                         std::function<QCoro::Task<QList<QUrl>>(FilePanel)> choose)
{
    FilePanel panel;
    panel.mode = FilePanel::Mode::openFolder;
    panel.title = u"Choose a folder for your Tuvo export."_s;
    panel.acceptLabel = u"Export Here"_s;
    QList<QUrl> chosen;
    try {
        chosen = co_await choose(std::move(panel));
    } catch (...) {
        // A chooser that fails counts as a cancel: nothing was picked.
    }
    if (!page)
        co_return;
    // Reset before the early return below; otherwise a cancelled dialog would block
    // exportEverything() from then on.
    page->m_isChoosingFolder = false;
    if (chosen.isEmpty() || !chosen.constFirst().isLocalFile())
        co_return;
    page->exportInto(chosen.constFirst().toLocalFile());
}

void PrivacySettingsPageState::exportInto(const QString &folder)
{
    // Checked again because this method is public and can be called without going through
    // exportEverything().
    if (m_isExporting || folder.isEmpty())
        return;
    m_isExporting = true;
    m_errorMessage.reset();
    m_statusMessage.reset();
    // The sentence for a progress with nothing read yet, shown until the first real count arrives.
    m_exportProgress = DataExportProgress().sentence();
    Q_EMIT stateChanged();
    fireAndForget(runExport(this, m_services.exportInto, folder), u"data export"_s);
}

QCoro::Task<> PrivacySettingsPageState::runExport(QPointer<PrivacySettingsPageState> page, ExportCall exportInto,
                                                  QString folder)
{
    std::exception_ptr failure;
    std::optional<DataExportBundle> bundle;
    // Holds the QPointer, not `this`: the export may report rows after the page has closed, and
    // those reports are ignored.
    DataExportService::ProgressHandler progress = [page](const DataExportProgress &read) {
        if (page)
            page->exportRead(read);
    };
    try {
        bundle = co_await exportInto(std::move(folder), std::move(progress));
    } catch (...) {
        failure = std::current_exception();
    }
    // The bundle lives in this frame, so the pointer is good only during this call; null means the
    // export threw.
    if (page)
        page->exportFinished(bundle ? &*bundle : nullptr, failure);
}

void PrivacySettingsPageState::exportRead(const DataExportProgress &progress)
{
    // A count that arrives after the end is dropped, so it can't bring the progress line back.
    if (!m_isExporting)
        return;
    m_exportProgress = progress.sentence();
    Q_EMIT stateChanged();
}

void PrivacySettingsPageState::exportFinished(const DataExportBundle *bundle, std::exception_ptr failure)
{
    m_isExporting = false;
    m_exportProgress.reset();
    if (failure || !bundle) {
        // Thrown again only to sort it by type: an ExportCompanionError still has a JSON file to
        // show, while other failures fall through to the general text.
        try {
            std::rethrow_exception(failure);
        } catch (const ExportCompanionError &partial) {
            // The JSON file is whole and on disk: say so and show it, not a bare failure.
            m_errorMessage = partial.sentence();
            Q_EMIT stateChanged();
            revealExported({partial.jsonURL().toLocalFile()});
            return;
        } catch (...) {
        }
        m_errorMessage = u"Export failed: "_s + describeError(failure, generalFailure);
        Q_EMIT stateChanged();
        return;
    }
    // The message is set before the files are revealed, because the reveal callback adds its
    // sentence to it.
    m_statusMessage = exportedSentence(*bundle);
    Q_EMIT stateChanged();
    revealExported({bundle->jsonURL.toLocalFile(), bundle->markdownURL.toLocalFile()});
}

void PrivacySettingsPageState::revealExported(QStringList files)
{
    if (!m_services.reveal)
        return;
    const QPointer<PrivacySettingsPageState> self(this);
    // Counted before `files` is moved into the call below, after which its size can't be relied
    // on.
    const bool one = files.size() == 1;
    m_services.reveal(std::move(files), [self, one](QString folder) {
        if (!self)
            return;
        const QString where = (one ? u" No file manager answered: the file is in "_s
                                   : u" No file manager answered: the files are in "_s) + folder + u'.';
        // The error line if there is one, as after a partial export, otherwise the status line.
        // The result may read "Exported 3 entries, 0 tasks and 1 projects. No file manager
        // answered: the files are in /srv/out."
        std::optional<QString> &line = self->m_errorMessage ? self->m_errorMessage : self->m_statusMessage;
        line = line.value_or(QString()) + where;
        Q_EMIT self->stateChanged();
    });
}

} // namespace quorvel
