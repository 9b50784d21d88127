/*
 * Backs the help page with shortcut labels, two practice try-outs, the feedback form, diagnostics
 * and links. What it needs from the rest of the app comes in through Services, filled with the
 * shared objects by the default constructor. The first appear() builds the try-outs, which then
 * stay for later showings, and startPractice() selects one by name. Labels and diagnostics are put
 * together at each read, so the signals only tell the page to read again.
 */
#include "HelpSettingsPageState.h"

#include "VoiceCaptureCoordinator.h"
#include "dictation/DictationCoordinator.h"
#include "TextInsertionService.h"
#include "DictationReachText.h"
#include "gateway/SupabaseService.h"
#include "SafeLinkOpener.h"
#include "MainWindowRequests.h"
#include "notes/JournalEntry.h"
#include "notes/NoteRowGateway.h"
#include "DictationTrial.h"
#include "OnboardingTrials.h"
#include "OnboardingViewServices.h"
#include "QuickNoteTrial.h"
#include "preferences/SettingsPreferences.h"
#include "AccountSettingsPageState.h"
#include "FeedbackFormState.h"
#include "sharing/NoteLink.h"
#include "EntryOpenRequest.h"
#include "GlobalShortcutRegistry.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSysInfo>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Holds the gateway for the whole read: the try-out may be gone first.
QCoro::Task<std::optional<JournalEntry>> fetchPractisedNote(QUuid id)
{
    NoteRowGateway notes(SupabaseService::shared());
    co_return co_await notes.fetchEntryIfPresent(id);
}

HelpSettingsPageState::Services helpPageServices()
{
    // Read once and copied into both factories, which run later, when the page first appears.
    const std::optional<QString> demoState = OnboardingTrials::demoTrialState(
        QCoreApplication::arguments(), dictationUsesSingleKeyTrigger(SettingsPreferences::standard()));
    // Filled by position, so the order matters. The nullptr stands for the feedback form, which
    // the constructor then makes itself.
    return {SupabaseService::shared(),
            SettingsPreferences::standard(),
            GlobalShortcutRegistry::shared(),
            SafeLinkOpener::shared(),
            [](QString text) {
                if (QClipboard *clipboard = QGuiApplication::clipboard()) {
                    clipboard->clear();
                    clipboard->setText(text);
                }
            },
            nullptr,
            &NotificationCenter::shared(),
            [demoState] { return std::make_unique<DictationTrial>(DictationCoordinator::shared(), Clock::system(), demoState); },
            [demoState] {
                // The user id is passed as a function, so the try-out gets whoever is signed in
                // when it asks, not who was when it was made.
                return std::make_unique<QuickNoteTrial>(
                    QuickNoteTrial::Services{VoiceCaptureCoordinator::shared(), &fetchPractisedNote,
                                             [] { return SupabaseService::shared().currentUserId(); },
                                             SettingsPreferences::standard(), Clock::system()},
                    demoState);
            },
            [] { return TextInsertionService::shared().isProcessTrusted(); },
            [] { return TextInsertionService::shared().typesIntoOtherPrograms(); }};
}

} // namespace

HelpSettingsPageState::HelpSettingsPageState(QObject *parent)
    : HelpSettingsPageState(helpPageServices(), parent)
{
}

HelpSettingsPageState::HelpSettingsPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_feedback(m_services.feedback ? m_services.feedback : new FeedbackFormState(m_services.gateway))
{
    // The page becomes the owner in both cases, so a form handed in through Services is deleted
    // with it.
    m_feedback->setParent(this);
    connect(&m_services.gateway, &SupabaseService::currentUserChanged, this, &HelpSettingsPageState::accountChanged);
    connect(&m_services.shortcuts, &GlobalShortcutRegistry::shortcutChanged, this,
            &HelpSettingsPageState::shortcutsChanged);
}

HelpSettingsPageState::~HelpSettingsPageState() = default;

// The page keeps ownership; the result is null until appear() has made the try-out, or when
// Services has no factory for it.
QObject *HelpSettingsPageState::dictationTrialObject() const
{
    return m_dictationTrial.get();
}

QObject *HelpSettingsPageState::quickNoteTrialObject() const
{
    return m_quickNoteTrial.get();
}

void HelpSettingsPageState::appear()
{
    // The labels depend on preferences too, whose changes are not connected here, so they are
    // announced anew at each showing.
    refreshShortcuts();
    // One existing try-out means they were built before; keeping them preserves their progress
    // when the page is shown again.
    if (m_dictationTrial || m_quickNoteTrial)
        return;
    if (m_services.makeDictationTrial)
        m_dictationTrial = m_services.makeDictationTrial();
    if (m_services.makeQuickNoteTrial)
        m_quickNoteTrial = m_services.makeQuickNoteTrial();
    Q_EMIT trialsChanged();
}

void HelpSettingsPageState::startPractice(const QString &which)
{
    // Any other name becomes the empty string, which stands for no practice: "meeting" ends a
    // running one just as "" does.
    const QString next = which == u"dictation"_s || which == u"quickNote"_s ? which : QString();
    // Read before practiceChanged is emitted, so a slot reacting to it finds the current value.
    // Without a check in Services it counts as not trusted.
    if (!next.isEmpty())
        m_accessibilityTrusted = m_services.accessibilityTrusted && m_services.accessibilityTrusted();
    if (next == m_practice)
        return;
    m_practice = next;
    Q_EMIT practiceChanged();
}

void HelpSettingsPageState::openPracticedNote(const QString &entryId)
{
    // Comes before the id is parsed, so the practice ends even when the text is no valid id and
    // nothing is opened.
    endPractice();
    const std::optional<QUuid> id = parseUuidText(entryId);
    if (!id || !m_services.notifications)
        return;
    const EntryOpenRequest request{*id, std::nullopt};
    // No window is addressed directly: the request goes out through the notification centre, and
    // what opens the entry is up to its listeners.
    m_services.notifications->post(MainWindowRequests::openEntry, nullptr,
                                   MainWindowRequests::withPayload(QVariant::fromValue(request)));
}

QString HelpSettingsPageState::dictationKey() const
{
    return dictationTriggerLabel(m_services.preferences, m_services.shortcuts);
}

QString HelpSettingsPageState::dictationTitle() const
{
    // A missing check counts as being able to type into other programs, the opposite default to
    // the one for accessibility trust.
    return DictationReachText::title(!m_services.typesIntoOtherPrograms || m_services.typesIntoOtherPrograms());
}

bool HelpSettingsPageState::dictationIsHeld() const
{
    // Tells the page whether to describe dictation as holding one key; the same test chooses the
    // demo state above.
    return dictationUsesSingleKeyTrigger(m_services.preferences);
}

QString HelpSettingsPageState::noteShortcut() const
{
    return quickNoteShortcutLabel(m_services.preferences, m_services.shortcuts);
}

QString HelpSettingsPageState::meetingShortcut() const
{
    return meetingShortcutLabel(m_services.shortcuts);
}

bool HelpSettingsPageState::showsSignInNotice() const
{
    return !m_services.gateway.currentUser().has_value();
}

QString HelpSettingsPageState::supportAddress()
{
    return AccountSettingsPageState::supportAddress;
}

QString HelpSettingsPageState::versionStringOf(const QString &version, const QString &build)
{
    // Each empty part becomes a question mark on its own: "1.4" with no build gives "1.4 (?)", and
    // two empty parts give "? (?)".
    return (version.isEmpty() ? u"?"_s : version) + u" ("_s + (build.isEmpty() ? u"?"_s : build) + u')';
}

QString HelpSettingsPageState::versionString() const
{
    // The build carries one version and no separate build number.
    return versionStringOf(QCoreApplication::applicationVersion(), QString());
}

QString HelpSettingsPageState::diagnostics() const
{
    const std::optional<UserProfile> &profile = m_services.gateway.userProfile();
    // No profile, a profile without an email and an empty email all end in the same wording, so
    // this line is never blank.
    const QString account = profile && profile->email && !profile->email->isEmpty() ? *profile->email : u"not signed in"_s;
    return u"Tuvo for Linux "_s + versionString() + u'\n' + u"System: "_s + QSysInfo::prettyProductName() + u'\n'
           + u"Account: "_s + account;
}

QUrl HelpSettingsPageState::siteUrl(QStringView path)
{
    // Host and path are joined as they are, so the path has to bring its leading slash. Strict
    // mode makes a malformed address an invalid QUrl instead of correcting it, which
    // openSitePage() relies on.
    return QUrl(u"https://"_s + NoteLink::webHost() + path.toString(), QUrl::StrictMode);
}

void HelpSettingsPageState::refreshShortcuts()
{
    // Stores nothing: the signal makes the page call the label getters again.
    Q_EMIT shortcutsChanged();
}

void HelpSettingsPageState::copyDiagnostics()
{
    if (m_services.copyText)
        m_services.copyText(diagnostics());
}

void HelpSettingsPageState::emailSupport()
{
    const QString version = versionString();
    // The body opens with empty lines above the separator, leaving room for the user's message,
    // with the diagnostics below it.
    m_services.links.openMailDraft(supportAddress(), u"Tuvo for Linux "_s + version, u"\n\n---\n"_s + diagnostics());
}

void HelpSettingsPageState::openRoadmap()
{
    openSitePage(roadmapPath);
}

void HelpSettingsPageState::openPrivacyPolicy()
{
    openSitePage(privacyPath);
}

void HelpSettingsPageState::openTerms()
{
    openSitePage(termsPath);
}

void HelpSettingsPageState::openSitePage(QStringView path)
{
    // The roadmap, privacy and terms pages all pass through here, so an invalid address opens
    // nothing for any of them.
    const QUrl url = siteUrl(path);
    if (url.isValid())
        m_services.links.open(url);
}

} // namespace quorvel
