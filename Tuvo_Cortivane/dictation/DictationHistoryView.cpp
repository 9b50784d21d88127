/*
 * Backs the dictation page: it holds the selected tab, the copied and hovered rows and the
 * auto-insert banner, and words its texts by what the desktop allows. Opening the page runs
 * appear() and activation of the app runs becameActive(); both ask for the trust state again and
 * reload the history. What it does outside itself goes through the injected callbacks, which may
 * be absent, and the app's own set comes from appCollaborators(). The texts are built on each
 * read, and shortcutsChanged() tells QML to read them again.
 */
#include "DictationHistoryView.h"

#include "DictationHistoryViewModel.h"
#include "DictionaryViewModel.h"
#include "TextInsertionService.h"
#include "DictationReachText.h"
#include "MainWindowRequests.h"
#include "preferences/SettingsPreferences.h"
#include "session/DesktopSession.h"
#include "SettingsCategory.h"
#include "SettingsWindowOpening.h"
#include "AppCommands.h"
#include "DesktopOffers.h"
#include "GlobalShortcutRegistry.h"
#include "ShortcutText.h"

#include "support/Clock.h"
#include "support/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <utility>

namespace quorvel {

namespace {

// Shared by all views of the process and kept in memory only, so a dismissed banner stays away
// from views made later but can return after a restart.
bool s_bannerDismissedThisLaunch = false;

} // namespace

DictationHistoryView::Collaborators DictationHistoryView::appCollaborators()
{
    // Both view models are created without a parent; whoever calls this has to take them over, as
    // the QML constructor does. The pending dictionary request is read with std::exchange, which
    // clears it, so one request opens the tab once.
    Collaborators collaborators{new DictationHistoryViewModel(),
                                new DictionaryViewModel(),
                                GlobalShortcutRegistry::shared(),
                                NotificationCenter::shared(),
                                Clock::system(),
                                [] { return TextInsertionService::shared().isProcessTrusted(); },
                                [] { return std::exchange(pendingOpenDictionary, false); },
                                [](const QString &text) {
                                    if (QClipboard *clipboard = QGuiApplication::clipboard())
                                        clipboard->setText(text);
                                },
                                QCoreApplication::arguments(),
                                qobject_cast<QGuiApplication *>(QCoreApplication::instance()),
                                [] {
                                    // The settings window reads its category when it becomes active.
                                    SettingsPreferences::standard().setString(QString::fromUtf16(settingsPageKey),
                                                                              SettingsCategories::rawValue(SettingsCategory::dictation));
                                    // The category is stored before this call, so the window finds
                                    // it when it opens.
                                    if (AppCommands *app = AppCommands::current())
                                        app->openSettings();
                                },
                                [] { TextInsertionService::shared().openAccessibilitySettings(); },
                                [] { return TextInsertionService::shared().typesIntoOtherPrograms(); }};
    return collaborators;
}

DictationHistoryView::DictationHistoryView(QObject *parent)
    : DictationHistoryView(appCollaborators(), parent)
{
    // The portal's answer changes what the intro promises.
    connect(&TextInsertionService::shared(), &TextInsertionService::portalTypingChanged, this,
            &DictationHistoryView::shortcutsChanged);
    // Only this constructor adopts the view models, since it had them created; a caller that
    // passes its own collaborators keeps their ownership.
    m_history->setParent(this);
    m_dictionary->setParent(this);
}

// Takes the collaborators by value and moves the callbacks out, while the registry and clock are
// used by reference and must outlive the view. The dismissed flag is copied from the process-wide
// one, so a view made after a dismissal starts without the banner.
DictationHistoryView::DictationHistoryView(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_history(collaborators.history)
    , m_dictionary(collaborators.dictionary)
    , m_shortcuts(collaborators.shortcuts)
    , m_clock(collaborators.clock)
    , m_isProcessTrusted(std::move(collaborators.isProcessTrusted))
    , m_takePendingDictionaryTab(std::move(collaborators.takePendingDictionaryTab))
    , m_copyToClipboard(std::move(collaborators.copyToClipboard))
    , m_openDictationSettings(std::move(collaborators.openDictationSettings))
    , m_openAccessibilitySettings(std::move(collaborators.openAccessibilitySettings))
    , m_typesIntoOtherPrograms(std::move(collaborators.typesIntoOtherPrograms))
    , m_arguments(std::move(collaborators.arguments))
    , m_bannerDismissed(s_bannerDismissedThisLaunch)
{
    collaborators.notifications.addObserver(MainWindowRequests::openDictionary, this,
                                            [this](const Notification &) { setTab(QString::fromUtf16(dictionaryTab)); });
    connect(&m_shortcuts, &GlobalShortcutRegistry::shortcutChanged, this, &DictationHistoryView::shortcutsChanged);
    // Whether keys are being listened for decides between "Press" and "Run" in the texts, so this
    // change renews them just as a new key combination does.
    connect(&m_shortcuts, &GlobalShortcutRegistry::listeningChanged, this, &DictationHistoryView::shortcutsChanged);
    if (QGuiApplication *app = collaborators.application) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Only becoming active counts; losing focus or being hidden triggers no reload.
            if (state == Qt::ApplicationActive)
                becameActive();
        });
    }
}

DictationHistoryView::~DictationHistoryView() = default;

bool DictationHistoryView::bannerDismissedThisLaunch()
{
    return s_bannerDismissedThisLaunch;
}

void DictationHistoryView::resetBannerForTests()
{
    s_bannerDismissedThisLaunch = false;
}

QStringList DictationHistoryView::tabs()
{
    return {QString::fromUtf16(historyTab), QString::fromUtf16(dictionaryTab)};
}

void DictationHistoryView::setTab(const QString &tab)
{
    // Names other than the two tabs are ignored, so `m_tab` cannot be set to a page that does not
    // exist, and choosing the current tab sends no signal.
    if (!tabs().contains(tab) || tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

QString DictationHistoryView::searchPrompt() const
{
    return m_tab == QString::fromUtf16(dictionaryTab) ? QStringLiteral("Search dictionary") : QStringLiteral("Search dictations");
}

void DictationHistoryView::setAxTrusted(bool trusted)
{
    // Stores and signals even when the answer is the same; a binding then merely reads
    // showsBanner() again.
    m_axTrusted = trusted;
    Q_EMIT bannerChanged();
}

QString DictationHistoryView::startDictationShortcutText() const
{
    const QString text = DesktopOffers::shortcutOrCommand(m_shortcuts, GlobalShortcutName::startDictation);
    return text.isEmpty() ? QStringLiteral("—") : text;
}

QString DictationHistoryView::polishShortcutText() const
{
    const QString text = DesktopOffers::shortcutOrCommand(m_shortcuts, GlobalShortcutName::polishSelection);
    return text.isEmpty() ? QStringLiteral("—") : text;
}

bool DictationHistoryView::typesIntoOtherPrograms() const
{
    // An absent callback counts as yes, unlike the trust check, where absent means no.
    return !m_typesIntoOtherPrograms || m_typesIntoOtherPrograms();
}

QString DictationHistoryView::introLine() const
{
    // Where no key reaches the app the user runs the command; where nothing types into other programs the words
    // wait in this history.
    const bool keys = DesktopOffers::systemWideKeys(m_shortcuts);
    const QString start = keys ? QStringLiteral("Press ") : QStringLiteral("Run ");
    const QString again = keys ? QStringLiteral("press it again") : QStringLiteral("run it again");
    const QString lands = typesIntoOtherPrograms() ? QStringLiteral("the text lands in the field you were typing in")
                                                   : QStringLiteral("the words wait here");
    // With working keys, the combination Super+Shift+D and typing allowed, this reads "Press
    // Super+Shift+D anywhere, speak, press it again — the text lands in the field you were typing
    // in, spelled with your own project and people names."
    return start + startDictationShortcutText() + QStringLiteral(" anywhere, speak, ") + again + QStringLiteral(" — ") + lands
           + QStringLiteral(", spelled with your own project and people names.");
}

QString DictationHistoryView::introTitle() const
{
    return DictationReachText::title(typesIntoOtherPrograms());
}

QString DictationHistoryView::emptyInstruction() const
{
    // Lower case, because the verb stands in mid-sentence in both variants, unlike the opening
    // word of introLine().
    const QString verb = DesktopOffers::systemWideKeys(m_shortcuts) ? QStringLiteral("press ") : QStringLiteral("run ");
    if (!typesIntoOtherPrograms())
        return QStringLiteral("To try it, ") + verb + startDictationShortcutText()
               + QStringLiteral(" and speak: the words show up here.");
    return QStringLiteral("Open any app, click into a text field, and ") + verb + startDictationShortcutText()
           + QStringLiteral(" to try it.");
}

QString DictationHistoryView::polishTooltip() const
{
    return QStringLiteral("Polished with ") + polishShortcutText() + QStringLiteral(". Right-click to copy the original.");
}

void DictationHistoryView::appear()
{
    // The trust state is read at each appearance, so the banner is right before the history load
    // begins.
    setAxTrusted(m_isProcessTrusted && m_isProcessTrusted());
    if (m_takePendingDictionaryTab && m_takePendingDictionaryTab())
        setTab(QString::fromUtf16(dictionaryTab));
    // The command-line switch leads to the same tab as a pending request; if both are present, the
    // second setTab() changes nothing.
    if (m_arguments.contains(QStringLiteral("--open-dictionary")))
        setTab(QString::fromUtf16(dictionaryTab));
    if (m_history)
        m_history->startLoad();
}

void DictationHistoryView::becameActive()
{
    // The user may have granted the permission in another window and come back, and dictations
    // made meanwhile belong in the list, so both are refreshed here. Unlike appear(), this leaves
    // the chosen tab alone.
    setAxTrusted(m_isProcessTrusted && m_isProcessTrusted());
    if (m_history)
        m_history->startLoad();
}

void DictationHistoryView::dismissBanner()
{
    // Both flags are needed: the member hides the banner in this view at once, the static one in
    // views created later. Other views already open keep their own copy.
    m_bannerDismissed = true;
    s_bannerDismissedThisLaunch = true;
    Q_EMIT bannerChanged();
}

void DictationHistoryView::enableAutoInsert()
{
    if (m_openAccessibilitySettings)
        m_openAccessibilitySettings();
}

void DictationHistoryView::openDictationSettings()
{
    if (m_openDictationSettings)
        m_openDictationSettings();
}

void DictationHistoryView::copy(const QString &text, const QString &recordId)
{
    if (m_copyToClipboard)
        m_copyToClipboard(text);
    // The row is marked as copied whether or not a clipboard callback is set. The mark holds one
    // id, so copying a second row moves it there.
    m_copiedRecordId = recordId;
    Q_EMIT copiedRecordIdChanged();
    // The new timer handle takes the place of the one from an earlier copy. When it fires, the id
    // is cleared and the row returns to its normal look.
    m_copyReset = m_clock.singleShot(copiedShownFor, [this] {
        m_copiedRecordId.clear();
        Q_EMIT copiedRecordIdChanged();
    });
}

void DictationHistoryView::hoverEntered(const QString &recordId)
{
    m_hoveredRecordId = recordId;
    Q_EMIT hoveredRecordIdChanged();
}

void DictationHistoryView::hoverLeft(const QString &recordId)
{
    // When the pointer moves from row A to row B, B's enter may arrive before A's leave. The late
    // leave names A while B is stored, so it is ignored and B stays highlighted.
    if (m_hoveredRecordId != recordId)
        return;
    m_hoveredRecordId.clear();
    Q_EMIT hoveredRecordIdChanged();
}

bool DictationHistoryView::showsBanner() const
{
    // All three conditions must hold: no trust, not dismissed, and not a Wayland session. Granting
    // the permission hides the banner at the next check without marking it dismissed, so it comes
    // back if the permission is withdrawn during the same launch.
    return !m_axTrusted && !m_bannerDismissed && !DesktopSession::isWayland();
}

} // namespace quorvel
