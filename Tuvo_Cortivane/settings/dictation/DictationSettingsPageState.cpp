/*
 * Supplies the dictation settings page with its trust flag, dictionary summary and polishing
 * texts. Signals from the service and the shortcut registry are passed on without data: the page
 * then calls a getter, which builds its text afresh. The trust flag and the sentence about other
 * programs are polled instead, cached, and announced only when a reading differs. appear() starts
 * the polling and a profile load, disappear() ends the polling, and the pair can be repeated.
 */
#include "DictationSettingsPageState.h"
#include "DesktopOffers.h"

#include "GlobalShortcutRegistry.h"
#include "MainWindowActivator.h"
#include "ShortcutText.h"
#include "TextInsertionService.h"
#include "account/ProfileGateway.h"
#include "gateway/SupabaseService.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

namespace quorvel {
namespace {

// The gateway is held by the load too, so a page closed meanwhile does not take it away.
QCoro::Task<> reloadProfile(std::shared_ptr<ProfileGateway> profiles)
{
    co_await profiles->loadUserProfile();
}

// The plural is a plain "s" for every count but 1, so 0 gives "0 words" and 1 gives "1 word"; a
// noun with an irregular plural does not fit here.
QString counted(qsizetype count, const QString &noun)
{
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

DictationSettingsPageState::DictationSettingsPageState(QObject *parent)
    : DictationSettingsPageState(Collaborators{SupabaseService::shared(), GlobalShortcutRegistry::shared(), Clock::system(),
                                               [] { return TextInsertionService::shared().isProcessTrusted(); },
                                               [] { TextInsertionService::shared().openAccessibilitySettings(); },
                                               [] { MainWindowActivator::shared().openDictionary(); },
                                               [] {
                                                   // Evaluated again at each trust reading, so a portal
                                                   // answer that arrives late still reaches the page
                                                   // with a later poll.
                                                   const TextInsertionService &insertion = TextInsertionService::shared();
                                                   return insertion.typesThroughPortal()
                                                            ? TextInsertionService::portalTypingText(
                                                                  insertion.portalTyping(), DesktopOffers::otherProgramsClipboard())
                                                            : QString();
                                               },
                                               [] { TextInsertionService::shared().checkPortalTyping(); }},
                                 parent)
{
}

// The service, registry and clock are held by reference and must outlive this object. The gateway
// is made from the member, not from the moved-from parameter, which works because m_collaborators
// is declared before m_profiles.
DictationSettingsPageState::DictationSettingsPageState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_profiles(std::make_shared<ProfileGateway>(m_collaborators.service))
{
    connect(&m_collaborators.service, &SupabaseService::userProfileChanged, this,
            &DictationSettingsPageState::dictionarySummaryChanged);
    // The registry reports changes of every shortcut; only the polish one alters a text on this
    // page.
    connect(&m_collaborators.shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, [this](GlobalShortcutName name) {
        if (name == GlobalShortcutName::polishSelection)
            Q_EMIT polishShortcutTextChanged();
    });
    // The caption depends on whether system-wide keys work, and it shares its notify signal with
    // the shortcut text, so this one signal refreshes both.
    connect(&m_collaborators.shortcuts, &GlobalShortcutRegistry::listeningChanged, this,
            &DictationSettingsPageState::polishShortcutTextChanged);
}

// Defaulted here because the header only declares ClockTimer, and unique_ptr needs the complete
// type to delete it.
DictationSettingsPageState::~DictationSettingsPageState() = default;

QString DictationSettingsPageState::dictationSummary(const std::optional<UserProfile> &profile)
{
    // A missing profile and a missing list both count as 0: three words and no replacement list
    // give "3 words · 0 replacements".
    const qsizetype words = profile && profile->customVocabulary ? profile->customVocabulary->size() : 0;
    const qsizetype replacements = profile && profile->vocabularyReplacements ? profile->vocabularyReplacements->size() : 0;
    return counted(words, QStringLiteral("word")) + QStringLiteral(" · ") + counted(replacements, QStringLiteral("replacement"));
}

QString DictationSettingsPageState::dictionarySummary() const
{
    return dictationSummary(m_collaborators.service.userProfile());
}

// Joins two independent choices into one sentence. With commandsOnly and readsSelection both true
// it starts "Select text in any app and run its command." Typing permission is not a parameter but
// is asked of DesktopOffers during the call, so equal arguments can give different captions.
QString DictationSettingsPageState::polishCaption(bool commandsOnly, bool readsSelection)
{
    const QString run = commandsOnly ? QStringLiteral("run its command") : QStringLiteral("press the shortcut");
    // A Wayland session hands another program's selection only to the program with the keyboard: Polish
    // then tells the user it cannot read one, so the caption does not promise "any app".
    const QString select = readsSelection
        ? QStringLiteral("Select text in any app and %1").arg(run)
        : QStringLiteral("This desktop doesn't let Tuvo read text selected in another app, so Polish works only in "
                         "an X11 session: there, select text in an app and %1")
              .arg(run);
    // When the selection cannot be read, the caption already limits Polish to an X11 session, so
    // the typing permission is not asked and the short wording is used.
    const QString replaced = !readsSelection || DesktopOffers::typingPermission()
        ? QStringLiteral("then replaces the selection")
        : QStringLiteral("then types it over the selection where the desktop lets Tuvo type, and copies it where not");
    return QStringLiteral("%1. Tuvo fixes grammar, punctuation and repetition "
                          "while keeping your wording, %2. Dictation stays as fast as it is — this is the optional "
                          "second pass for a longer message. The text is sent to be edited and is never saved to our "
                          "database; both versions are kept in History on this computer.")
        .arg(select, replaced);
}

QString DictationSettingsPageState::polishCaption() const
{
    // The parameter means that no key reaches the app, hence the negation.
    return polishCaption(!DesktopOffers::systemWideKeys(m_collaborators.shortcuts), DesktopOffers::otherProgramsSelection());
}

QString DictationSettingsPageState::polishShortcutText() const
{
    return ShortcutText::readableShortcutText(m_collaborators.shortcuts, GlobalShortcutName::polishSelection);
}

void DictationSettingsPageState::appear()
{
    // The timer doubles as the on-screen flag: without this return a second call would replace it
    // and load the profile again.
    if (m_trustPoll) // already on screen
        return;
    // Asked before the first reading, so an answer that is ready at once is already shown by it.
    if (m_collaborators.checkOtherPrograms)
        m_collaborators.checkOtherPrograms();
    // Read now, since the timer's own readings come only at its interval.
    readTrust();
    // The callback uses this, so the timer must not outlive the page; m_trustPoll owns it.
    m_trustPoll = m_collaborators.clock.repeating(trustPollInterval, [this] { readTrust(); });
    fireAndForget(reloadProfile(m_profiles), QStringLiteral("DictationSettings.profile"));
}

void DictationSettingsPageState::disappear()
{
    // Also clears the on-screen flag, so the next appear() starts over. A profile load under way
    // is not cancelled.
    m_trustPoll.reset();
}

void DictationSettingsPageState::enableAccessibility()
{
    m_collaborators.openAccessibilitySettings();
}

void DictationSettingsPageState::openDictionary()
{
    m_collaborators.openDictionary();
}

void DictationSettingsPageState::readTrust()
{
    // isTrusted has to be set, because calling an empty std::function throws; otherProgramsText
    // may be left empty and then reads as no sentence.
    const bool trusted = m_collaborators.isTrusted();
    const QString otherPrograms = m_collaborators.otherProgramsText ? m_collaborators.otherProgramsText() : QString();
    // Without this comparison the page's bindings would be evaluated again every second. A first
    // reading equal to the initial false and empty text is not announced either.
    if (trusted == m_axTrusted && otherPrograms == m_otherProgramsText)
        return;
    // Both values are stored before the one signal they share, so a slot reading either sees the
    // new pair.
    m_axTrusted = trusted;
    m_otherProgramsText = otherPrograms;
    Q_EMIT axTrustedChanged();
}

} // namespace quorvel
