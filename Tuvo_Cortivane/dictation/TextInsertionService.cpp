/*
 * Delivers text to the front window by way of the clipboard and a posted paste chord, or leaves it
 * on the clipboard when the plan says so. insert() gathers the mode, trust, keyboard grab and
 * front window, lets DictationInsertPlan decide, and then writes, waits for held keys, pastes and
 * restores. It is a coroutine that suspends at its sleeps, so the service can be destroyed in
 * between. m_changeCount, fed by the clipboard's signal, tells it whether someone else wrote
 * before the restore.
 */
#include "TextInsertionService.h"

#include "accessibility/AccessibilityTrust.h"
#include "accessibility/PasteKeyboard.h"
#include "dictation/DictationMerging.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"
#include "sound/DesktopBeep.h"
#include "support/Clock.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

namespace quorvel {

using namespace std::chrono_literals;

TextInsertionService::TextInsertionService(std::unique_ptr<AccessibilityTrust> trust, QObject *parent)
    : QObject(parent)
    , m_trust(std::move(trust))
{
}

TextInsertionService::TextInsertionService(Setup setup, QObject *parent)
    : QObject(parent)
    , m_trust(std::move(setup.trust))
    , m_keyboard(std::move(setup.keyboard))
    , m_clipboard(setup.clipboard)
    , m_preferences(setup.preferences)
    , m_clock(setup.clock)
    , m_playPasted(std::move(setup.playPasted))
{
    if (m_clipboard) {
        // Only the Clipboard mode counts: on X11 selecting text changes the primary selection, and
        // counting that would stop the restore for no reason.
        connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++m_changeCount;
        });
    }
}

TextInsertionService::~TextInsertionService() = default;

bool TextInsertionService::isProcessTrusted() const
{
    return m_trust && m_trust->isProcessTrusted();
}

bool TextInsertionService::prefersClipboardOnly() const
{
    if (!m_preferences)
        return false;
    return insertionModeFromName(m_preferences->stringValue(QString::fromUtf16(insertionModeKey)).value_or(QString()))
        == DictationInsertionMode::clipboardOnly;
}

// Copies the bytes out, because the QMimeData belongs to the clipboard and does not outlast the
// next write. A format whose data comes back null is left out, while one that is empty but not
// null is kept.
TextInsertionService::Snapshot TextInsertionService::snapshotItems() const
{
    Snapshot snapshot;
    if (!m_clipboard)
        return snapshot;
    if (const QMimeData *data = m_clipboard->mimeData(QClipboard::Clipboard)) {
        for (const QString &format : data->formats()) {
            const QByteArray bytes = data->data(format);
            if (!bytes.isNull())
                snapshot.append({format, bytes});
        }
    }
    return snapshot;
}

void TextInsertionService::restoreItems(const Snapshot &snapshot)
{
    if (!m_clipboard)
        return;
    if (snapshot.isEmpty()) {
        m_clipboard->clear(QClipboard::Clipboard);
        return;
    }
    auto *data = new QMimeData;
    for (const auto &[format, bytes] : snapshot)
        data->setData(format, bytes);
    // The clipboard takes ownership of `data`, so it must not be deleted here.
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
}

void TextInsertionService::writeText(const QString &text, bool transient)
{
    if (!m_clipboard)
        return;
    auto *data = new QMimeData;
    data->setText(text);
    if (transient)
        data->setData(QString::fromUtf16(transientHintType), QByteArrayLiteral("secret"));
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
}

// The text is taken by value because the coroutine goes on after its caller has moved on; a
// reference could dangle across a sleep.
QCoro::Task<DictationInsertOutcome> TextInsertionService::insert(QString text, std::optional<qint32> targetPid,
                                                                 bool keepOnClipboard)
{
    // Has to be tested after every co_await before a member is touched, since `this` may be gone
    // by then.
    QPointer<TextInsertionService> self(this);
    const bool clipboardOnly = prefersClipboardOnly();
    const bool trusted = isProcessTrusted() && m_keyboard;
    const bool secureInput = m_keyboard && m_keyboard->keyboardGrabbedElsewhere();
    const std::optional<FrontWindow> front = m_keyboard ? m_keyboard->frontWindow() : std::nullopt;
    const DictationInsertPlan plan = DictationInsertPlan::decide(
        clipboardOnly ? DictationInsertionMode::clipboardOnly : DictationInsertionMode::autoPaste, trusted, secureInput,
        front ? front->pid : std::nullopt, targetPid);

    // The copied text is meant to stay, so it is written without the transient hint and nothing is
    // restored. A plan that does not paste must carry a reason, which is dereferenced here. Only
    // missing accessibility leads to the prompt.
    if (!plan.isPaste()) {
        writeText(text, false);
        if (*plan.copyOnlyReason == DictationFallbackReason::noAccessibility)
            promptForAccessibility(false);
        co_return plan;
    }

    // The snapshot must be taken before the write, or it would hold our own text. With
    // keepOnClipboard there is nothing to bring back, so the copying is skipped.
    const Snapshot saved = keepOnClipboard ? Snapshot{} : snapshotItems();
    writeText(text, !keepOnClipboard);
    // Compared again before the restore: if the count is 7 here and 8 then, something else was
    // copied meanwhile and must not be overwritten.
    const int countAfterWrite = m_changeCount;

    // A hot key still held keeps its passive grab, which would take our keys: wait until it is let go.
    if (m_clock) {
        // Polls every 20 ms for at most about 500 ms. If the keys are still down at the deadline,
        // the paste is tried anyway.
        const auto deadline = m_clock->monotonic() + keysReleasedWithin;
        while (m_keyboard->otherKeysDown() && m_clock->monotonic() < deadline) {
            co_await m_clock->sleep(20ms);
            if (!self)
                co_return plan;
        }
    }
    // Either half of the window class is enough to choose the terminal chord.
    const bool terminal = front
        && (RemoteDictationPlan::isShellLikeWindowClass(front->windowClass)
            || RemoteDictationPlan::isShellLikeWindowClass(front->windowInstance));
    if (!m_keyboard->postPaste(terminal)) {
        // Nothing was typed: leave the words on the clipboard rather than put the old contents over them.
        co_return DictationInsertOutcome::copyOnly(DictationFallbackReason::noAccessibility);
    }
    if (m_playPasted)
        m_playPasted();
    if (keepOnClipboard || !m_clock)
        co_return plan;
    // On X11 the target fetches the clipboard contents only when it handles the paste, so
    // restoring at once could make it insert the old contents.
    co_await m_clock->sleep(restoreAfter);
    if (!self)
        co_return plan;
    if (m_changeCount == countAfterWrite)
        restoreItems(saved);
    co_return plan;
}

// An unforced call emits the signal once and stores the flag, so the next unforced call returns
// early. A forced call ignores the flag but sets it too. Without preferences nothing is
// remembered, and each call emits.
void TextInsertionService::promptForAccessibility(bool force)
{
    if (m_preferences) {
        const QString key = QString::fromUtf16(promptedKey);
        if (!force && m_preferences->boolValue(key).value_or(false))
            return;
        m_preferences->setBool(key, true);
    }
    Q_EMIT accessibilitySetupRequested();
}

TextInsertionService &TextInsertionService::shared()
{
    // Built at the first call and never deleted, so the reference stays valid until the process
    // ends. That first call needs the QGuiApplication to exist, as the clipboard and the X
    // connection are taken from it.
    static TextInsertionService *service = [] {
        Setup setup;
        setup.trust = std::make_unique<XTestAccessibilityTrust>();
        setup.clipboard = QGuiApplication::clipboard();
        setup.preferences = &SettingsPreferences::standard();
        setup.clock = &Clock::system();
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        // The offscreen platform answers without a connection.
        if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr) {
            // Without an X connection the keyboard stays null, and insert() then counts as not
            // trusted whatever the trust object answers.
            setup.keyboard = std::make_unique<X11PasteKeyboard>(
                connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
        }
        // Shared, because std::function needs a copyable callable; the lambda keeps the sound
        // object alive.
        auto pop = std::make_shared<DesktopBeep>(DesktopBeep::Setup{{}, {}, QByteArrayLiteral("message"), QByteArrayLiteral("-14")});
        setup.playPasted = [pop] { pop->play(); };
        return new TextInsertionService(std::move(setup));
    }();
    return *service;
}

} // namespace quorvel
