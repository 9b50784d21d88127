#pragma once

#include "AccountCard.h"
#include "AskSurfaceIdentity.h"
#include "ProjectDetailViewState.h"
#include "ProjectDialogs.h"
#include "ProfileReadNotice.h"
#include "RootViewServices.h"
#include "SidebarProjectsModel.h"
#include "SidebarRoute.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class FirstRunWizardState;
struct Notification;

// The main window's content: the sign-in gate, the first-run decision, the selected destination and
// what the detail column shows for it, the sheets and the hooks that launch switches, in-process requests
// and the signed-in account steer.
// It decides between the sign-in screen, the first-run wizard, an empty view while that decision is pending and the
// split view; the wizard (`RootFirstRunWizard.qml`) and `MainSplitView.qml` load from their files when they first
// show, so a start on the sign-in screen or the empty view loads none of their QML before its first frame. It holds
// the selected `SidebarRoute`, the Ask screen's `AskSurfaceIdentity`, the sheets and the hooks: the account hook
// and the split view's start-up (both keyed by the user id, run after the change is complete), the launch switches
// (`LaunchRoutes`), "--open-project", the first-run prompt chain and the "Quorvel.*" request receivers of
// `MainWindowRequests` (a payload that is not an object travels in the user info under "object"). Collaborators
// come in `RootViewServices` (`forApp()`: the shared instances; the projects through `MainWindowProjects`, the
// meetings through `MainWindowMeetings`).
//
// The wizard (made by `makeFirstRunWizard`, owned by the wizard's view) shows while `FirstRunWizard::shouldShow`
// holds; its step table takes the onboarding step views, the island's beat page with an `IslandBeatStepState` per
// beat.
class RootViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("FirstRunWizardState.h")
    // "signIn", "wizard", "pending" (first-run not decided yet) or "window".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    // The selected route's id; empty when nothing is selected.
    Q_PROPERTY(QString selectionId READ selectionId NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSearchItem READ hasSearchItem NOTIFY selectionChanged)
    // "none", a fixed route's id, "project", "projectUnavailable", "folderUnavailable".
    Q_PROPERTY(QString detailScreen READ detailScreen NOTIFY detailChanged)
    Q_PROPERTY(QString detailProjectName READ detailProjectName NOTIFY detailChanged)
    Q_PROPERTY(QString detailProjectEmoji READ detailProjectEmoji NOTIFY detailChanged)
    Q_PROPERTY(QString detailThemeId READ detailThemeId NOTIFY detailChanged)
    Q_PROPERTY(QString detailThemeName READ detailThemeName NOTIFY detailChanged)
    // The project page starts afresh when this changes (the project's id, or the folder's).
    Q_PROPERTY(QString detailIdentity READ detailIdentity NOTIFY detailChanged)
    // The window's title: the project page's while one shows, else the application's name.
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY windowTitleChanged)
    Q_PROPERTY(QString mediaEntryId READ mediaEntryId NOTIFY mediaEntryIdChanged)
    Q_PROPERTY(QStringList askPinnedEntryIds READ askPinnedEntryIds NOTIFY askChanged)
    Q_PROPERTY(QString askSeedPrompt READ askSeedPrompt NOTIFY askChanged)
    // Rises whenever the Ask screen's identity changes, so the view builds a fresh one.
    Q_PROPERTY(int askSurfaceGeneration READ askSurfaceGeneration NOTIFY askChanged)
    Q_PROPERTY(bool showSendNotetaker READ showSendNotetaker WRITE setShowSendNotetaker NOTIFY showSendNotetakerChanged)
    Q_PROPERTY(bool showSearchPalette READ showSearchPalette WRITE setShowSearchPalette NOTIFY showSearchPaletteChanged)
    Q_PROPERTY(bool showAnalyticsConsent READ showAnalyticsConsent NOTIFY firstRunPromptChanged)
    Q_PROPERTY(bool showAutoInsertSetup READ showAutoInsertSetup NOTIFY firstRunPromptChanged)
    Q_PROPERTY(bool showLanguagePrompt READ showLanguagePrompt NOTIFY firstRunPromptChanged)
    // The signed-in user's upper-case id; the media library is rebuilt when it changes.
    Q_PROPERTY(QString userId READ userIdText NOTIFY userIdChanged)
    Q_PROPERTY(quorvel::ProjectDialogs *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(quorvel::SidebarProjectsModel *sidebarProjects READ sidebarProjects CONSTANT)
    Q_PROPERTY(quorvel::AccountCard *accountCard READ accountCard CONSTANT)
    // Said over the content while the signed-in profile could not be read: nothing asks about it meanwhile.
    Q_PROPERTY(quorvel::ProfileReadNotice *profileRead READ profileRead CONSTANT)
    // Said once over the content: an unsaved edit was not written because its record is gone from the
    // server or changed elsewhere; the unsent words are at hand, and what can be done with them.
    Q_PROPERTY(QString editsNotice READ editsNotice NOTIFY editsNoticeChanged)
    Q_PROPERTY(QString editsNoticeWords READ editsNoticeWords NOTIFY editsNoticeChanged)
    Q_PROPERTY(QString editsNoticeOffer READ editsNoticeOffer NOTIFY editsNoticeChanged)

public:
    // Over the app's shared services.
    explicit RootViewState(QObject *parent = nullptr);
    RootViewState(RootViewServices services, QObject *parent = nullptr);
    ~RootViewState() override;

    const RootViewServices &services() const { return m_services; }

    QString content() const;
    QString editsNotice() const;
    QString editsNoticeWords() const;
    // "apply", "newNote" or empty.
    QString editsNoticeOffer() const;
    Q_INVOKABLE void dismissEditsNotice();
    Q_INVOKABLE void copyEditsNoticeWords();
    Q_INVOKABLE void applyEditsNoticeWords();
    Q_INVOKABLE void saveEditsNoticeWordsAsNote();
    const std::optional<SidebarRoute> &selection() const { return m_selection; }
    void setSelection(std::optional<SidebarRoute> route);
    QString selectionId() const { return m_selection ? m_selection->id() : QString(); }
    bool hasSearchItem() const;

    QString detailScreen() const;
    QString detailProjectName() const;
    QString detailProjectEmoji() const;
    QString detailThemeId() const;
    QString detailThemeName() const;
    QString detailIdentity() const;
    QString windowTitle() const;

    const std::optional<QUuid> &mediaEntryIdValue() const { return m_mediaEntryId; }
    QString mediaEntryId() const;
    const QList<QUuid> &askPinned() const { return m_askPinnedEntryIds; }
    QStringList askPinnedEntryIds() const;
    const std::optional<QString> &askSeed() const { return m_askSeedPrompt; }
    QString askSeedPrompt() const { return m_askSeedPrompt.value_or(QString()); }
    AskSurfaceIdentity askIdentity() const { return {m_askPinnedEntryIds, m_askSeedPrompt}; }
    int askSurfaceGeneration() const { return m_askSurfaceGeneration; }
    // Counts changes of the signed-in user: a reply started under another count belongs to a previous account.
    quint64 accountGeneration() const { return m_accountGeneration; }

    bool showSendNotetaker() const { return m_showSendNotetaker; }
    void setShowSendNotetaker(bool show);
    bool showSearchPalette() const { return m_showSearchPalette; }
    void setShowSearchPalette(bool show);
    const std::optional<bool> &showFirstRunWizard() const { return m_showFirstRunWizard; }
    bool showAnalyticsConsent() const { return m_showAnalyticsConsent; }
    bool showAutoInsertSetup() const { return m_showAutoInsertSetup; }
    bool showLanguagePrompt() const { return m_showLanguagePrompt; }

    QString userIdText() const;
    ProjectDialogs *dialogs() const { return m_dialogs; }
    SidebarProjectsModel *sidebarProjects() const { return m_sidebarProjects; }
    AccountCard *accountCard() const { return m_accountCard; }
    ProfileReadNotice *profileRead() const { return m_profileRead; }

    // The view came on screen: the account hook, the launch switches, "--open-project" and the request
    // receivers; disappear() stops the receivers.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

    // Sidebar rows and the screens' callbacks.
    Q_INVOKABLE void selectFixed(const QString &id);
    Q_INVOKABLE void selectProject(const QString &projectId);
    Q_INVOKABLE void selectTheme(const QString &projectId, const QString &themeId);
    Q_INVOKABLE void clearSelection() { setSelection(std::nullopt); }
    Q_INVOKABLE void openMediaEntry(const QString &entryId);
    // A new project page for the selected project or folder destination; nothing for any other.
    Q_INVOKABLE void prepareProjectPage(quorvel::ProjectDetailViewState *page) const;
    Q_INVOKABLE void openSearchResult(const QString &entryId);
    Q_INVOKABLE void clearAskPin();
    Q_INVOKABLE void finishFirstRunWizard();
    // A new wizard state owned by `view` (the wizard coming on screen); null without a maker.
    Q_INVOKABLE quorvel::FirstRunWizardState *makeFirstRunWizard(QObject *view) const;
    Q_INVOKABLE void openSearchPalette() { setShowSearchPalette(true); }
    Q_INVOKABLE void openSettings() { m_services.openSettings(); }
    // Dismissals of the three first-run sheets; the first two go on with the chain.
    Q_INVOKABLE void dismissAnalyticsConsent();
    Q_INVOKABLE void dismissAutoInsertSetup();
    // The auto-insert sheet on request (the dictation HUD's "Enable auto-insert", the first refused paste).
    void presentAutoInsertSetup();
    Q_INVOKABLE void dismissLanguagePrompt();

    // The hooks, public for tests.
    void accountChanged();
    void applyLaunchRoutes();
    QCoro::Task<> openProjectFromArguments();
    QCoro::Task<> startUp();
    void offerAnalyticsConsent();
    void offerAutoInsertSetup();
    // Asks only over a profile read for the signed-in user: it reads one when none is published, and a
    // failed read leaves the question until a read (the notice's Retry) publishes the profile.
    void offerLanguagePrompt();

Q_SIGNALS:
    void contentChanged();
    void editsNoticeChanged();
    void selectionChanged();
    void detailChanged();
    void windowTitleChanged();
    void mediaEntryIdChanged();
    void askChanged();
    void showSendNotetakerChanged();
    void showSearchPaletteChanged();
    void firstRunPromptChanged();
    void userIdChanged();

private:
    void observeRequests();
    void decideLanguagePrompt();
    void handleRequest(const Notification &notification);
    void selectionDidChange();
    void setAsk(QList<QUuid> pinned, std::optional<QString> seed);
    void setMediaEntryId(std::optional<QUuid> id);
    void setShowFirstRunWizard(std::optional<bool> show);
    void contentMayHaveChanged();
    void followUserId();
    QString shownPage() const;
    // Tells the services when the window's page is another one than before.
    void followShownPage();
    void forgetPreviousAccount();
    bool hasArgument(const QString &argument) const { return m_services.arguments.contains(argument); }

    RootViewServices m_services;
    std::optional<SidebarRoute> m_selection = SidebarRoute::fixed(SidebarRoute::Kind::dashboard);
    std::optional<QUuid> m_mediaEntryId;
    QList<QUuid> m_askPinnedEntryIds;
    std::optional<QString> m_askSeedPrompt;
    int m_askSurfaceGeneration = 0;
    bool m_showSendNotetaker = false;
    bool m_showSearchPalette = false;
    std::optional<bool> m_showFirstRunWizard;
    bool m_showAnalyticsConsent = false;
    bool m_showAutoInsertSetup = false;
    bool m_showLanguagePrompt = false;
    // The chain reached the language question and waits for the profile to answer it.
    bool m_languagePromptDue = false;

    bool m_onScreen = false;
    QString m_lastContent;
    QString m_shownPage;
    std::optional<QUuid> m_userId;
    quint64 m_accountGeneration = 0;
    // The last signed-in account, whose pages and pins the window holds (kept across a sign-out).
    std::optional<QUuid> m_stateOwner;
    // A newer run of a keyed task makes the older one stop at its next step.
    int m_startUpRun = 0;

    ProjectDialogs *m_dialogs = nullptr;
    SidebarProjectsModel *m_sidebarProjects = nullptr;
    AccountCard *m_accountCard = nullptr;
    ProfileReadNotice *m_profileRead = nullptr;
};

} // namespace quorvel
