/*
 * Keeps the state of the auto-insert sheet current by asking the trust check, and passes the
 * user's answer on. The repeating timer doubles as the shown flag: setShown() creates or drops it,
 * and poll() reports a change of the answer while it runs. Both buttons end in finished(), with
 * notNow() storing its flag first.
 */
#include "AutoInsertSetupSheetState.h"

#include "TextInsertionService.h"
#include "FirstRunPromptKeys.h"
#include "preferences/SettingsPreferences.h"
#include "GlobalShortcutName.h"
#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"
#include "ShortcutText.h"

#include "support/Clock.h"

namespace quorvel {

namespace {

AutoInsertSetupSheetState::Collaborators appServices()
{
    return {[] { return TextInsertionService::shared().isProcessTrusted(); }, SettingsPreferences::standard(),
            Clock::system(), GlobalShortcutRegistry::shared()};
}

} // namespace

AutoInsertSetupSheetState::AutoInsertSetupSheetState(QObject *parent)
    : AutoInsertSetupSheetState(appServices(), parent)
{
}

// The trust check is read from `m_services`, not from the parameter, which has been moved from by
// then; this relies on `m_services` being declared before `m_granted`.
AutoInsertSetupSheetState::AutoInsertSetupSheetState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_services(std::move(collaborators))
    , m_granted(m_services.isProcessTrusted && m_services.isProcessTrusted())
{
    connect(&m_services.shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, &AutoInsertSetupSheetState::introChanged);
}

AutoInsertSetupSheetState::~AutoInsertSetupSheetState() = default;

void AutoInsertSetupSheetState::setShown(bool shown)
{
    if (shown == this->shown())
        return;
    if (shown) {
        // The sheet is made once per window and shown later: each showing starts from the answer of now.
        poll();
        // The timer first fires a full interval later, hence the direct poll() before it. It must
        // be stored before shownChanged() goes out, since shown() only tests this pointer.
        m_poll = m_services.clock.repeating(pollInterval, [this] { poll(); });
    } else {
        m_poll.reset();
    }
    Q_EMIT shownChanged();
}

void AutoInsertSetupSheetState::poll()
{
    // A missing check counts as not trusted. An unchanged answer ends here, so a sheet open for a
    // minute sends no grantedChanged() unless the permission really flips, in either direction.
    const bool trusted = m_services.isProcessTrusted && m_services.isProcessTrusted();
    if (trusted == m_granted)
        return;
    m_granted = trusted;
    Q_EMIT grantedChanged();
}

QString AutoInsertSetupSheetState::intro() const
{
    // On a Wayland session the sheet's steps lead to an X11 one: what dictation does there, and no key of this
    // desktop, which may reach nothing.
    if (!DesktopOffers::typingPermission())
        return QStringLiteral("In an X11 session, dictation puts the text right in the field you were typing in, in any app.");
    QString keys = ShortcutText::displayText(m_services.shortcuts.shortcut(GlobalShortcutName::startDictation));
    if (keys.isEmpty())
        keys = QStringLiteral("—");
    return QStringLiteral("Press ") + keys
           + QStringLiteral(" in any app, speak, and the text lands right in the field you were typing in.");
}

void AutoInsertSetupSheetState::notNow()
{
    m_services.defaults.setBool(FirstRunPromptKeys::autoInsertSetupDismissed, true);
    Q_EMIT finished();
}

void AutoInsertSetupSheetState::done()
{
    Q_EMIT finished();
}

} // namespace quorvel
