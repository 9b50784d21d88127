/*
 * Works out which screen the main window shows and what its detail column holds, and changes both
 * on account changes, launch arguments, in-process requests and clicks. The texts the view reads
 * are computed on demand from the services and a few members, while remembered values of the
 * content, page and user id tell a real change from a repeated signal. Reaching the split view
 * runs `startUp`, which loads projects, refreshes themes and then begins the chain of first-run
 * sheets: analytics consent, auto-insert set-up, recording language. `appear` must run before
 * requests are received, and `disappear` ends that.
 */
#include "RootViewState.h"

#include "editing/OwedEdits.h"

#include "AccountCard.h"
#include "FirstRunPromptKeys.h"
#include "LaunchRoutes.h"
#include "MainWindowProjects.h"
#include "MainWindowRequests.h"
#include "ProjectDetailViewState.h"
#include "ProjectDialogs.h"
#include "SidebarProjectsModel.h"
#include "TextInsertionService.h"
#include "MainWindowActivator.h"
#include "NotePasteboard.h"

#include "EntryOpenRequest.h"
#include "PendingEntryOpen.h"

#include "folders/ThemeStore.h"
#include "gateway/SupabaseService.h"
#include "FirstRunWizardState.h"
#include "preferences/Preferences.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace quorvel {

namespace {

std::optional<QUuid> uuidFromText(const QString &text)
{
    return parseUuidText(text);
}

// One bad element voids the whole list: a valid id followed by the text "x" gives an empty list,
// not one id. Callers therefore read an empty result as "nothing usable".
QList<QUuid> uuidListFrom(const QVariant &value)
{
    QList<QUuid> ids;
    // The exact type is compared as well, so a generic list goes through the element checks below
    // and not through a conversion.
    if (value.canConvert<QList<QUuid>>() && value.userType() == qMetaTypeId<QList<QUuid>>())
        return value.value<QList<QUuid>>();
    if (value.userType() != QMetaType::QVariantList && value.userType() != QMetaType::QStringList)
        return {};
    for (const QVariant &element : value.toList()) {
        if (element.userType() == QMetaType::QUuid) {
            ids.append(element.toUuid());
        } else if (element.userType() == QMetaType::QString) {
            const auto id = uuidFromText(element.toString());
            if (!id)
                return {};
            ids.append(*id);
        } else {
            return {};
        }
    }
    return ids;
}

// A project id sent as a UUID or its text; anything else is no id.
std::optional<QUuid> uuidFrom(const QVariant &value)
{
    if (value.userType() == QMetaType::QUuid)
        return value.toUuid();
    if (value.userType() == QMetaType::QString)
        return uuidFromText(value.toString());
    return std::nullopt;
}

} // namespace

// The owed edits are optional: without them the notice texts are empty and the notice's actions do
// nothing.
QString RootViewState::editsNotice() const
{
    return m_services.owedEdits ? m_services.owedEdits->noticeText() : QString();
}

void RootViewState::dismissEditsNotice()
{
    if (m_services.owedEdits)
        m_services.owedEdits->dismissNotice();
}

QString RootViewState::editsNoticeWords() const
{
    return m_services.owedEdits ? m_services.owedEdits->noticeUnsentText() : QString();
}

QString RootViewState::editsNoticeOffer() const
{
    return m_services.owedEdits ? m_services.owedEdits->noticeOffer() : QString();
}

// With no unsent words the clipboard keeps what it holds.
void RootViewState::copyEditsNoticeWords()
{
    if (const QString words = editsNoticeWords(); !words.isEmpty())
        NotePasteboard::copyPlainText(words);
}

void RootViewState::applyEditsNoticeWords()
{
    if (m_services.owedEdits)
        m_services.owedEdits->applyUnsent();
}

void RootViewState::saveEditsNoticeWordsAsNote()
{
    if (m_services.owedEdits)
        fireAndForget(m_services.owedEdits->saveUnsentAsNote(), QStringLiteral("RootViewState"));
}

// Only this constructor listens to the shared insertion service; a state built over services
// passed in does not react to it.
RootViewState::RootViewState(QObject *parent)
    : RootViewState(RootViewServices::forApp(), parent)
{
    // Linux has no permission pane to open: asking for auto-insert shows this window's setup sheet.
    connect(&TextInsertionService::shared(), &TextInsertionService::accessibilitySetupRequested, this, [this](bool userAsked) {
        // "Enable" on a card: the sheet must be seen; a dictation's own fallback never takes the focus.
        if (userAsked)
            MainWindowActivator::shared().activate();
        presentAutoInsertSetup();
    });
}

RootViewState::RootViewState(RootViewServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (m_services.owedEdits)
        connect(m_services.owedEdits, &OwedEdits::noticeChanged, this, &RootViewState::editsNoticeChanged);
    // These helpers take this object as their parent, which is why plain pointers are kept and
    // nothing deletes them by hand.
    m_dialogs = new ProjectDialogs(*this, this);
    m_sidebarProjects = new SidebarProjectsModel(m_services.projects, m_services.themes, this);
    m_accountCard = new AccountCard(m_services.account, this);
    m_profileRead = new ProfileReadNotice(m_services.account, this);
    // Resumes the language question when `offerLanguagePrompt` had to wait for the profile.
    connect(m_profileRead, &ProfileReadNotice::profileRead, this, &RootViewState::decideLanguagePrompt);

    // A project or folder can be renamed, deleted or loaded while the selection stays the same, so
    // a list change also has to announce the detail.
    connect(&m_services.projects, &MainWindowProjects::projectsChanged, this, &RootViewState::detailChanged);
    connect(&m_services.themes, &ThemeStore::themesChanged, this, &RootViewState::detailChanged);
    connect(this, &RootViewState::detailChanged, this, &RootViewState::windowTitleChanged);
    connect(this, &RootViewState::contentChanged, this, &RootViewState::windowTitleChanged);
    connect(&m_services.account, &SupabaseService::isAuthenticatedChanged, this, &RootViewState::contentMayHaveChanged);
    connect(&m_services.account, &SupabaseService::currentUserChanged, this, &RootViewState::followUserId);
    // The starting values are recorded without a signal. With a signed-in account the content
    // starts as "pending", because nothing has decided about the wizard until `accountChanged`
    // runs.
    m_userId = m_services.account.currentUserId();
    m_stateOwner = m_userId;
    m_lastContent = content();
    // These four signals cover the inputs of `shownPage`; a new input there needs its signal added
    // here, or a page change would go unnoticed.
    for (const auto changed : {&RootViewState::contentChanged, &RootViewState::detailChanged, &RootViewState::askChanged,
                               &RootViewState::userIdChanged})
        connect(this, changed, this, &RootViewState::followShownPage);
    m_shownPage = shownPage();
}

RootViewState::~RootViewState() = default;

// The order matters: being signed out wins over any wizard decision. An unset decision is
// "pending", which is different from a decision of false.
QString RootViewState::content() const
{
    if (!m_services.account.isAuthenticated())
        return QStringLiteral("signIn");
    if (!m_showFirstRunWizard)
        return QStringLiteral("pending");
    return *m_showFirstRunWizard ? QStringLiteral("wizard") : QStringLiteral("window");
}

// Called whenever an input of `content` may have moved. Going from "pending" or "wizard" to
// "window" emits and starts up; "window" to "window" returns early, so a repeated decision does
// not load everything again.
void RootViewState::contentMayHaveChanged()
{
    const QString now = content();
    if (now == m_lastContent)
        return;
    const bool windowAppeared = now == QStringLiteral("window");
    // Stored before the signal, so a slot that leads back here compares with the new value.
    m_lastContent = now;
    Q_EMIT contentChanged();
    // The split view's start-up runs each time it comes on screen.
    if (windowAppeared)
        fireAndForget(startUp(), QStringLiteral("RootView.startUp"));
}

// A folder page gives "window/project/" and the folder's id, and the Ask screen at generation 3
// gives "window/ask//3", with an empty identity in the middle.
QString RootViewState::shownPage() const
{
    // What makes the window build a page anew: the content, the route's screen, the project page's identity,
    // the Ask surface and the media library's account.
    QString page = content() + u'/' + detailScreen() + u'/' + detailIdentity();
    // The generation counts only on the Ask screen, so pins changed while another page shows do
    // not look like a page change.
    if (detailScreen() == QStringLiteral("ask"))
        page += u'/' + QString::number(m_askSurfaceGeneration);
    if (detailScreen() == QStringLiteral("media"))
        page += u'/' + userIdText();
    return page;
}

// One action can raise several of the connected signals. The text comparison folds them together,
// so `pageWent` runs once for each real change of page.
void RootViewState::followShownPage()
{
    QString now = shownPage();
    if (now == m_shownPage)
        return;
    m_shownPage = std::move(now);
    if (m_services.pageWent)
        m_services.pageWent();
}

QString RootViewState::userIdText() const
{
    return m_userId ? upperText(*m_userId) : QString();
}

// The id and the generation are updated before the signal, so a slot that asks for them sees the
// new account.
void RootViewState::followUserId()
{
    const std::optional<QUuid> id = m_services.account.currentUserId();
    if (id == m_userId)
        return;
    m_userId = id;
    ++m_accountGeneration;
    Q_EMIT userIdChanged();
    // The owner outlives a sign-out: A, signed out, then A again keeps the selection and pins,
    // while A, signed out, then B clears them, because B is compared with A and not with the empty
    // id between.
    if (id && m_stateOwner && *id != *m_stateOwner)
        forgetPreviousAccount();
    if (id)
        m_stateOwner = id;
    // Noted now for the queued step. `contentMayHaveChanged` starts up only when the content turns
    // into "window", so a window that stays up while the user changes would otherwise never load
    // the new account's data.
    const bool wasWindow = m_lastContent == QStringLiteral("window");
    // Like a task keyed by the user id: it runs once the change is complete (the signed-in flag follows
    // the user), and the split view, still shown under another user, starts up again.
    QMetaObject::invokeMethod(
        this,
        [this, wasWindow] {
            // While off screen this is left to `appear`, which runs the same hook.
            if (m_onScreen)
                accountChanged();
            if (wasWindow && m_lastContent == QStringLiteral("window") && m_userId)
                fireAndForget(startUp(), QStringLiteral("RootView.startUp"));
        },
        Qt::QueuedConnection);
}

void RootViewState::forgetPreviousAccount()
{
    // Its projects, notes and prompts are not the new account's; fixed pages stay.
    if (m_selection && m_selection->isProjectOrTheme())
        setSelection(SidebarRoute::fixed(SidebarRoute::Kind::dashboard));
    // Needed even when a fixed page stays selected, since a change of selection drops only the
    // seed and never the pins.
    setAsk({}, std::nullopt);
    m_dialogs->setNewFolderOpen(false);
    m_dialogs->setFolderErrorOpen(false);
    m_dialogs->setProjectEditorOpen(false);
    m_dialogs->setDeleteConfirmationOpen(false);
    // Otherwise the next profile read could answer a question raised for the previous account.
    m_languagePromptDue = false;
    // The three flags share one signal, so they are cleared together and announced once, and only
    // if a sheet was up.
    if (m_showAnalyticsConsent || m_showAutoInsertSetup || m_showLanguagePrompt) {
        m_showAnalyticsConsent = m_showAutoInsertSetup = m_showLanguagePrompt = false;
        Q_EMIT firstRunPromptChanged();
    }
}

// The signals go out before `selectionDidChange` drops what belonged to the old destination.
// Selecting the current route again does nothing, so its pins, seed and opened entry stay.
void RootViewState::setSelection(std::optional<SidebarRoute> route)
{
    if (route == m_selection)
        return;
    m_selection = std::move(route);
    Q_EMIT selectionChanged();
    Q_EMIT detailChanged();
    selectionDidChange();
}

bool RootViewState::hasSearchItem() const
{
    return !m_selection
           || (m_selection->kind != SidebarRoute::Kind::media && m_selection->kind != SidebarRoute::Kind::dictation);
}

// The route is checked against the loaded lists at each call. A project selected before the load
// reads "projectUnavailable" and turns into "project" when the list arrives, without a new
// selection; a deletion works the other way round.
QString RootViewState::detailScreen() const
{
    if (!m_selection)
        return QStringLiteral("none");
    switch (m_selection->kind) {
    case SidebarRoute::Kind::project:
        return m_services.projects.projectWithId(m_selection->project) ? QStringLiteral("project")
                                                                       : QStringLiteral("projectUnavailable");
    case SidebarRoute::Kind::theme:
        // The folder is looked up by its own id; its project is not compared with the route's.
        return m_services.projects.projectWithId(m_selection->project) && m_services.themes.themeWithId(m_selection->theme)
                   ? QStringLiteral("project")
                   : QStringLiteral("folderUnavailable");
    default:
        return m_selection->id();
    }
}

QString RootViewState::detailProjectName() const
{
    // "project" proves that a route is set and its project is in the list, which the unchecked
    // access below relies on. The other detail getters use the same guard.
    if (detailScreen() != QStringLiteral("project"))
        return {};
    return m_services.projects.projectWithId(m_selection->project)->name;
}

QString RootViewState::detailProjectEmoji() const
{
    if (detailScreen() != QStringLiteral("project"))
        return {};
    return m_services.projects.projectWithId(m_selection->project)->emoji;
}

QString RootViewState::detailThemeId() const
{
    if (detailScreen() != QStringLiteral("project") || m_selection->kind != SidebarRoute::Kind::theme)
        return {};
    return upperText(m_selection->theme);
}

QString RootViewState::detailThemeName() const
{
    if (detailScreen() != QStringLiteral("project") || m_selection->kind != SidebarRoute::Kind::theme)
        return {};
    return m_services.themes.themeWithId(m_selection->theme)->displayName();
}

// Going from project P to its folder T changes this from P to T, although the screen stays
// "project".
QString RootViewState::detailIdentity() const
{
    if (detailScreen() != QStringLiteral("project"))
        return {};
    return upperText(m_selection->kind == SidebarRoute::Kind::theme ? m_selection->theme : m_selection->project);
}

QString RootViewState::mediaEntryId() const
{
    return m_mediaEntryId ? upperText(*m_mediaEntryId) : QString();
}

QStringList RootViewState::askPinnedEntryIds() const
{
    QStringList ids;
    for (const QUuid &id : m_askPinnedEntryIds)
        ids.append(upperText(id));
    return ids;
}

void RootViewState::setShowSendNotetaker(bool show)
{
    if (show == m_showSendNotetaker)
        return;
    m_showSendNotetaker = show;
    Q_EMIT showSendNotetakerChanged();
}

void RootViewState::setShowSearchPalette(bool show)
{
    if (show == m_showSearchPalette)
        return;
    m_showSearchPalette = show;
    Q_EMIT showSearchPaletteChanged();
}

// Pins and seed form one identity. Setting the same pins and seed again leaves the generation
// alone and emits nothing, so the Ask screen keeps its conversation surface; any difference raises
// the generation by one.
void RootViewState::setAsk(QList<QUuid> pinned, std::optional<QString> seed)
{
    const AskSurfaceIdentity before = askIdentity();
    m_askPinnedEntryIds = std::move(pinned);
    m_askSeedPrompt = std::move(seed);
    if (askIdentity() == before)
        return;
    ++m_askSurfaceGeneration;
    Q_EMIT askChanged();
}

void RootViewState::setMediaEntryId(std::optional<QUuid> id)
{
    if (id == m_mediaEntryId)
        return;
    m_mediaEntryId = id;
    Q_EMIT mediaEntryIdChanged();
}

// The value is stored even while signed out, but then `content` stays "signIn" and no signal
// follows.
void RootViewState::setShowFirstRunWizard(std::optional<bool> show)
{
    m_showFirstRunWizard = show;
    contentMayHaveChanged();
}

// The guard keeps a second call from registering the request observers twice. The account hook
// comes first and settles the content, so `startUp` may already be under way when the launch
// routes are applied.
void RootViewState::appear()
{
    if (m_onScreen)
        return;
    m_onScreen = true;
    accountChanged();
    applyLaunchRoutes();
    fireAndForget(openProjectFromArguments(), QStringLiteral("RootView.openProjectFromArguments"));
    observeRequests();
}

void RootViewState::disappear()
{
    m_onScreen = false;
    // Clears the way for the next `appear` to register again without doubles. The account
    // connections stay in place while off screen.
    m_services.notifications.removeObservers(this);
}

void RootViewState::selectFixed(const QString &id)
{
    if (const auto route = SidebarRoute::fixedNamed(id))
        setSelection(route);
}

// Text that is not a UUID is ignored. A valid id is not looked up here: an unknown one is selected
// and shows as "projectUnavailable".
void RootViewState::selectProject(const QString &projectId)
{
    if (const auto id = uuidFromText(projectId))
        setSelection(SidebarRoute::forProject(*id));
}

void RootViewState::selectTheme(const QString &projectId, const QString &themeId)
{
    const auto project = uuidFromText(projectId);
    const auto theme = uuidFromText(themeId);
    if (project && theme)
        setSelection(SidebarRoute::forTheme(*project, *theme));
}

void RootViewState::openMediaEntry(const QString &entryId)
{
    const auto id = uuidFromText(entryId);
    if (!id)
        return;
    // Set before the selection, so the notes page finds its entry when it comes up;
    // `selectionDidChange` keeps the entry for this destination alone.
    setMediaEntryId(id);
    setSelection(SidebarRoute::fixed(SidebarRoute::Kind::chats));
}

QString RootViewState::windowTitle() const
{
    if (content() == QStringLiteral("window") && detailScreen() == QStringLiteral("dashboard"))
        return QStringLiteral("Dashboard");
    if (content() == QStringLiteral("window") && detailScreen() == QStringLiteral("dictation"))
        return QStringLiteral("Dictation");
    // The application's name also covers a project that is selected behind the sign-in screen or
    // the wizard, and one that is not in the list.
    if (content() != QStringLiteral("window") || detailScreen() != QStringLiteral("project"))
        return QStringLiteral("Tuvo Cortivane");
    const QString themeName = detailThemeName();
    return ProjectDetailViewState::titleFor(detailProjectName(),
                                            themeName.isEmpty() ? std::nullopt : std::optional<QString>(themeName));
}

void RootViewState::prepareProjectPage(ProjectDetailViewState *page) const
{
    if (!page || detailScreen() != QStringLiteral("project"))
        return;
    // The screen check above has already found the project and, on a folder route, the folder, so
    // both lookups give a value.
    const std::optional<Project> project = m_services.projects.projectWithId(m_selection->project);
    if (m_selection->kind == SidebarRoute::Kind::theme)
        page->init(*project, m_selection->theme, m_services.themes.themeWithId(m_selection->theme)->displayName());
    else
        page->init(*project);
}

void RootViewState::openSearchResult(const QString &entryId)
{
    const auto id = uuidFromText(entryId);
    if (!id)
        return;
    // Selected before posting, because a request that arrives on a project or folder page stays on
    // that page. With the notes list already selected, our own receiver then has nothing left to
    // change.
    setSelection(SidebarRoute::fixed(SidebarRoute::Kind::chats));
    const EntryOpenRequest request{*id, std::nullopt};
    m_services.notifications.post(MainWindowRequests::openEntry, nullptr,
                                  MainWindowRequests::withPayload(QVariant::fromValue(request)));
}

void RootViewState::clearAskPin()
{
    setAsk({}, m_askSeedPrompt);
}

// A decision of false turns the content from "wizard" into "window", and that change is what runs
// `startUp` and the sheets after it.
void RootViewState::finishFirstRunWizard()
{
    setShowFirstRunWizard(false);
}

FirstRunWizardState *RootViewState::makeFirstRunWizard(QObject *view) const
{
    if (!m_services.makeFirstRunWizard)
        return nullptr;
    std::unique_ptr<FirstRunWizardState> state = m_services.makeFirstRunWizard();
    // The view becomes the owner before the pointer is released. QML would take ownership of an
    // object returned to it without a parent.
    state->setParent(view);
    return state.release();
}

void RootViewState::dismissAnalyticsConsent()
{
    // A repeated dismissal must not push the chain forward twice. No answer is saved here; this
    // only closes the sheet and goes on.
    if (!m_showAnalyticsConsent)
        return;
    m_showAnalyticsConsent = false;
    Q_EMIT firstRunPromptChanged();
    offerAutoInsertSetup();
}

// Ignores the preferences that `offerAutoInsertSetup` checks, as the sheet was asked for. Closing
// it still leads to the language question.
void RootViewState::presentAutoInsertSetup()
{
    if (m_showAutoInsertSetup)
        return;
    m_showAutoInsertSetup = true;
    Q_EMIT firstRunPromptChanged();
}

void RootViewState::dismissAutoInsertSetup()
{
    if (!m_showAutoInsertSetup)
        return;
    m_showAutoInsertSetup = false;
    Q_EMIT firstRunPromptChanged();
    offerLanguagePrompt();
}

void RootViewState::dismissLanguagePrompt()
{
    if (!m_showLanguagePrompt)
        return;
    m_showLanguagePrompt = false;
    Q_EMIT firstRunPromptChanged();
}

void RootViewState::accountChanged()
{
    // Done before the sign-in check, so a sign-out clears the opened entry too.
    setMediaEntryId(std::nullopt);
    if (!m_services.account.isAuthenticated())
        return;
    const auto &user = m_services.account.currentUser();
    // A session whose user is not known yet gets no wizard; the hook runs again through
    // `followUserId` when the user id changes.
    setShowFirstRunWizard(user ? m_services.shouldShowFirstRunWizard(*user) : false);
}

void RootViewState::applyLaunchRoutes()
{
    const LaunchRoutes launch = LaunchRoutes::read(m_services.arguments);
    if (launch.openSettings)
        m_services.openSettings();
    // By the time this runs, `appear` has also registered the request observers.
    if (launch.openDictionary) {
        // After the current work, so the dictionary route lands after every route set here.
        QTimer::singleShot(0, this, [this] { m_services.openDictionary(); });
    }
    if (launch.newProject)
        m_dialogs->openProjectEditor(ProjectEditorMode::create());
    if (launch.route)
        setSelection(launch.route);
    m_services.runLaunchDemos(m_services.arguments);
}

QCoro::Task<> RootViewState::openProjectFromArguments()
{
    const std::optional<QString> value = LaunchRoutes::openProjectValue(m_services.arguments);
    if (!value)
        co_return;
    // The object can be destroyed while the load is awaited; this pointer then turns null, and no
    // member may be touched.
    QPointer<RootViewState> self(this);
    // A list that already has projects is used as it is, without another load.
    if (m_services.projects.projects().isEmpty()) {
        co_await m_services.projects.load();
        if (!self)
            co_return;
    }
    // An id is selected even if the list lacks it, while "first" needs a loaded project. Any other
    // text changes nothing. This runs after the launch routes, so its selection replaces theirs.
    if (const auto id = uuidFromText(*value)) {
        setSelection(SidebarRoute::forProject(*id));
    } else if (*value == QStringLiteral("first") && !m_services.projects.projects().isEmpty()) {
        setSelection(SidebarRoute::forProject(m_services.projects.projects().first().id));
    }
}

QCoro::Task<> RootViewState::startUp()
{
    // If run 1 is still waiting when run 2 begins, the counter reads 2, and run 1 stops after its
    // wait. Only the newest run reaches the sheets.
    const int run = ++m_startUpRun;
    QPointer<RootViewState> self(this);
    co_await m_services.projects.load();
    // The pointer is tested first, since the counter is itself a member of the object that may be
    // gone.
    if (!self || run != m_startUpRun)
        co_return;
    if (hasArgument(QStringLiteral("--edit-first-project")) && !m_services.projects.projects().isEmpty())
        m_dialogs->openProjectEditor(ProjectEditorMode::edit(m_services.projects.projects().first()));
    co_await m_services.themes.refresh();
    if (!self || run != m_startUpRun)
        co_return;
    offerAnalyticsConsent();
}

void RootViewState::offerAnalyticsConsent()
{
    // A missing preference counts as not answered. An answered one passes straight on to the next
    // sheet, so a later start can still reach the questions left open.
    if (m_services.defaults.boolValue(FirstRunPromptKeys::analyticsConsentAnswered).value_or(false)) {
        offerAutoInsertSetup();
        return;
    }
    m_showAnalyticsConsent = true;
    Q_EMIT firstRunPromptChanged();
}

void RootViewState::offerAutoInsertSetup()
{
    const Preferences &defaults = m_services.defaults;
    const bool clipboardOnly =
        defaults.stringValue(FirstRunPromptKeys::dictationInsertionMode) == QStringLiteral("clipboardOnly");
    // The process check stands last, so it is made only if neither preference settles the matter;
    // in "clipboardOnly" mode it is not made at all.
    if (defaults.boolValue(FirstRunPromptKeys::autoInsertSetupDismissed).value_or(false) || clipboardOnly
        || m_services.isProcessTrusted()) {
        offerLanguagePrompt();
        return;
    }
    m_showAutoInsertSetup = true;
    Q_EMIT firstRunPromptChanged();
}

void RootViewState::offerLanguagePrompt()
{
    if (m_services.defaults.boolValue(FirstRunPromptKeys::recordingLanguageAsked).value_or(false)) {
        // Nothing to ask, but a profile the start could not read is still said as such, not taken for none.
        if (m_services.account.currentUserId() && !m_profileRead->hasProfile())
            m_profileRead->retry();
        return;
    }
    // Must be set before either path below, because `decideLanguagePrompt` returns at once without
    // it, also when the profile read calls it later.
    m_languagePromptDue = true;
    if (m_profileRead->hasProfile()) {
        decideLanguagePrompt();
        return;
    }
    // An unread profile is not one without languages: a failed read asks nothing and says so.
    m_profileRead->retry();
}

void RootViewState::decideLanguagePrompt()
{
    // Reached directly or from any profile read, including a retry that had nothing to do with the
    // question; the flag limits it to one decision for each time the chain asks.
    if (!m_languagePromptDue || !m_profileRead->hasProfile())
        return;
    m_languagePromptDue = false;
    // Checked a second time because the preference may have been set while the profile was
    // awaited.
    if (m_services.defaults.boolValue(FirstRunPromptKeys::recordingLanguageAsked).value_or(false))
        return;
    const auto &profile = m_services.account.userProfile();
    // A language already in the profile answers the question, so no sheet appears.
    if (profile->primaryRecordingLanguage)
        return;
    m_showLanguagePrompt = true;
    Q_EMIT firstRunPromptChanged();
}

void RootViewState::observeRequests()
{
    // From now on a note asked for before the notes list exists waits for it.
    PendingEntryOpen::of(m_services.notifications);
    // Each name needs its branch in `handleRequest`; a name missing from this list never arrives
    // there.
    const QString names[] = {MainWindowRequests::openDictionary, MainWindowRequests::openEntry,
                             MainWindowRequests::openProject,    MainWindowRequests::openActions,
                             MainWindowRequests::sendNotetaker,  MainWindowRequests::openAskWithEntries,
                             MainWindowRequests::openAskWithPrompt, MainWindowRequests::editProject,
                             MainWindowRequests::newFolder};
    // Registered under this object, which lets `disappear` remove them in one call.
    for (const QString &name : names)
        m_services.notifications.addObserver(name, this, [this](const Notification &n) { handleRequest(n); });
}

// A payload of the wrong kind is dropped without a change to selection, pins or dialogs.
void RootViewState::handleRequest(const Notification &notification)
{
    using Kind = SidebarRoute::Kind;
    namespace R = MainWindowRequests;
    const QString &name = notification.name;
    const QVariant payload = R::payload(notification);
    if (name == R::openDictionary) {
        setSelection(SidebarRoute::fixed(Kind::dictation));
    } else if (name == R::openEntry) {
        // A project or folder page shows the note itself.
        if (!m_selection || !m_selection->isProjectOrTheme())
            setSelection(SidebarRoute::fixed(Kind::chats));
    } else if (name == R::openProject) {
        if (const auto id = uuidFrom(payload))
            setSelection(SidebarRoute::forProject(*id));
    } else if (name == R::openActions) {
        setSelection(SidebarRoute::fixed(Kind::actions));
    } else if (name == R::sendNotetaker) {
        setShowSendNotetaker(true);
    } else if (name == R::openAskWithEntries) {
        QList<QUuid> ids = uuidListFrom(payload);
        if (ids.isEmpty())
            return;
        // New pins keep the current seed, while a new prompt clears the pins. Setting them before
        // the selection makes one page change: the generation goes from 3 to 4 unseen, then
        // "window/ask//4" appears. The other way round, the page for 3 would show first.
        setAsk(std::move(ids), m_askSeedPrompt);
        setSelection(SidebarRoute::fixed(Kind::ask));
    } else if (name == R::openAskWithPrompt) {
        if (payload.userType() != QMetaType::QString)
            return;
        const QString prompt = payload.toString();
        // Trimming serves only this test: a prompt of spaces and line breaks is dropped, but " hi
        // " is passed on with its spaces.
        if (trimmedWhitespaceAndNewlines(prompt).isEmpty())
            return;
        setAsk({}, prompt);
        setSelection(SidebarRoute::fixed(Kind::ask));
    } else if (name == R::editProject || name == R::newFolder) {
        const auto id = uuidFrom(payload);
        // An id that is not in the loaded list opens no dialog.
        const auto project = id ? m_services.projects.projectWithId(*id) : std::nullopt;
        if (!project)
            return;
        if (name == R::editProject)
            m_dialogs->openProjectEditor(ProjectEditorMode::edit(*project));
        else
            m_dialogs->openNewFolder(*project);
    }
}

// The opened entry lasts only on the notes page, and the seed only on the Ask screen. Leaving Ask
// with pin A and a seed keeps A, drops the seed and raises the generation, so coming back shows a
// fresh surface with the pin.
void RootViewState::selectionDidChange()
{
    if (!m_selection || m_selection->kind != SidebarRoute::Kind::chats)
        setMediaEntryId(std::nullopt);
    if (!m_selection || m_selection->kind != SidebarRoute::Kind::ask)
        setAsk(m_askPinnedEntryIds, std::nullopt);
}

} // namespace quorvel
