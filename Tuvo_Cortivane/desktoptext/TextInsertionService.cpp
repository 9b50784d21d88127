/*
 * Puts dictated words into the program in front, by pasting through the clipboard on X11 or by
 * typing through a TextTyper, and falls back to leaving them copied. insert is the entry point:
 * with a typer it hands over to typeInstead, otherwise it plans, saves the old contents, writes
 * the words, posts the paste keys and later restores. Change counts fed by QClipboard::changed
 * tell whether somebody else copied in between, and restoring depends on them. The service also
 * tracks whether portal typing is offered and signals changes to it. Coroutines check a QPointer
 * to the service after waiting.
 */
#include "TextInsertionService.h"

#include "accessibility/AccessibilityTrust.h"
#include "accessibility/PasteKeyboard.h"
#include "accessibility/SelectionOwner.h"
#include "accessibility/SelectionReader.h"
#include "accessibility/TextTyper.h"
#include "PortalKeyboardTyper.h"
#include "secrets/KeychainSecretStore.h"
#include "session/DesktopSession.h"
#include "dictation/PasteRoute.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"
#include "sound/DesktopBeep.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <qcoro/qcorofuture.h>

#include <xcb/xcb.h>

namespace quorvel {

using namespace std::chrono_literals;

namespace {

// Where the desktop portal's restore token is kept.
constexpr auto portalSecretService = u"tuvo-cortivane-desktop-portal";

const Logger &insertionLog()
{
    static const Logger log(QStringLiteral("TextInsertion"));
    return log;
}

QClipboard::Mode modeOf(PasteSelection selection)
{
    return selection == PasteSelection::primary ? QClipboard::Selection : QClipboard::Clipboard;
}

} // namespace

// Leaves the clipboard, keyboard and typer null: writes then do nothing and readText gives none.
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
    , m_reader(std::move(setup.reader))
    , m_owner(std::move(setup.owner))
    , m_playPasted(std::move(setup.playPasted))
    , m_typer(std::move(setup.typer))
    , m_clipboardHolds(std::move(setup.clipboardHolds))
{
    // Our own writes and restores are counted as well, so a caller must take its reference count
    // after its own write. The two selections count separately, because a mouse selection must not
    // look like a copy.
    if (m_clipboard) {
        connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++m_changeCount;
            else if (mode == QClipboard::Selection)
                ++m_primaryChangeCount;
        });
    }
}

TextInsertionService::~TextInsertionService() = default;

bool TextInsertionService::isProcessTrusted() const
{
    return m_trust && m_trust->isProcessTrusted();
}

// Without preferences the answer is no, which leaves automatic pasting on.
bool TextInsertionService::prefersClipboardOnly() const
{
    if (!m_preferences)
        return false;
    return insertionModeFromName(m_preferences->stringValue(QString::fromUtf16(insertionModeKey)).value_or(QString()))
        == DictationInsertionMode::clipboardOnly;
}

// Qt's own record can be out of date, so a yes from Qt is confirmed with the owner check where
// there is one; a no is taken as it stands. Callers check m_clipboard for null first.
bool TextInsertionService::holdsSelection(PasteSelection selection) const
{
    const bool qtHolds = selection == PasteSelection::primary ? m_clipboard->ownsSelection() : m_clipboard->ownsClipboard();
    if (!qtHolds || !m_owner)
        return qtHolds;
    return m_owner->ownedByThisConnection(selection);
}

int TextInsertionService::changeCountOf(PasteSelection selection) const
{
    return selection == PasteSelection::primary ? m_primaryChangeCount : m_changeCount;
}

// None means that the contents could not be read, while an empty Snapshot means that there were
// none. Callers rely on the difference: on none they leave the clipboard alone, and an empty one
// is restored by clearing.
QCoro::Task<std::optional<TextInsertionService::Snapshot>> TextInsertionService::snapshotItems(PasteSelection selection)
{
    if (!m_clipboard)
        co_return Snapshot{};
    const QClipboard::Mode mode = modeOf(selection);
    // Our own contents come from memory; anyone else's only through the reader, never on this thread.
    if (m_reader && !holdsSelection(selection))
        co_return co_await m_reader->read(selection, false);
    Snapshot snapshot;
    if (const QMimeData *data = m_clipboard->mimeData(mode)) {
        // Keeps every format that delivers data, not only text, so that a copied image or rich
        // text can be put back too.
        for (const QString &format : data->formats()) {
            const QByteArray bytes = data->data(format);
            if (!bytes.isNull())
                snapshot.append({format, bytes});
        }
    }
    co_return snapshot;
}

// Unlike snapshotItems, this asks the reader for text only, and gives none both for a failed read
// and for contents without text.
QCoro::Task<std::optional<QString>> TextInsertionService::readText(PasteSelection selection)
{
    if (!m_clipboard)
        co_return std::nullopt;
    const QClipboard::Mode mode = modeOf(selection);
    if (m_reader && !holdsSelection(selection)) {
        const std::optional<SelectionItems> items = co_await m_reader->read(selection, true);
        // Only the first item counts, and it must be plain text; its bytes are decoded as UTF-8.
        if (!items || items->isEmpty() || items->first().first != QStringLiteral("text/plain"))
            co_return std::nullopt;
        co_return QString::fromUtf8(items->first().second);
    }
    const QMimeData *data = m_clipboard->mimeData(mode);
    if (!data || !data->hasText())
        co_return std::nullopt;
    co_return data->text();
}

// Goes through the shared service, and turns both "no text" and "could not be read" into an empty
// string.
QCoro::Task<QString> TextInsertionService::clipboardText()
{
    const std::optional<QString> text = co_await shared().readText(PasteSelection::clipboard);
    co_return text.value_or(QString());
}

// The restored data is served by this process from the saved bytes, so it no longer depends on the
// program that first copied it.
void TextInsertionService::restoreItems(const Snapshot &snapshot, PasteSelection selection)
{
    if (!m_clipboard)
        return;
    const QClipboard::Mode mode = modeOf(selection);
    // The selection was empty when saved, so clearing it is the faithful restore; leaving it would
    // keep the dictated words there.
    if (snapshot.isEmpty()) {
        m_clipboard->clear(mode);
        return;
    }
    // QClipboard takes ownership in setMimeData, so nothing is deleted here.
    auto *data = new QMimeData;
    for (const auto &[format, bytes] : snapshot)
        data->setData(format, bytes);
    m_clipboard->setMimeData(data, mode);
}

// The transient mark is an extra format beside the text, so a program that pastes plain text gets
// the same words either way.
void TextInsertionService::writeText(const QString &text, bool transient, PasteSelection selection)
{
    if (!m_clipboard)
        return;
    auto *data = new QMimeData;
    data->setText(text);
    if (transient)
        data->setData(QString::fromUtf16(transientHintType), QByteArrayLiteral("secret"));
    m_clipboard->setMimeData(data, modeOf(selection));
}

// For words the user will paste by hand: they are written without the transient mark and not taken
// back later.
void TextInsertionService::leaveCopied(const PasteIntoWindow &into)
{
    writeText(into.text, false);
    // A terminal that pastes PRIMARY finds the words with its own keys, as the hint says.
    if (into.route.selection == PasteSelection::primary)
        writeText(into.text, false, PasteSelection::primary);
}

// Every early return before the paste keys leaves the words copied, except where the service
// itself is gone. The outcome tells the caller whether they were pasted or only copied, and why.
// targetPid is the process the words were meant for, if known, and keepOnClipboard skips saving
// and restoring the CLIPBOARD.
QCoro::Task<DictationInsertOutcome> TextInsertionService::insert(QString text, std::optional<qint32> targetPid,
                                                                 bool keepOnClipboard)
{
    QPointer<TextInsertionService> self(this);
    const bool clipboardOnly = prefersClipboardOnly();
    // With a typer none of the X11 steps below run: no front window is looked up and no clipboard
    // contents are saved.
    if (m_typer)
        co_return co_await typeInstead(std::move(text), clipboardOnly, keepOnClipboard);
    const bool trusted = isProcessTrusted() && m_keyboard;
    const bool secureInput = m_keyboard && m_keyboard->keyboardGrabbedElsewhere();
    const std::optional<FrontWindow> front = m_keyboard ? m_keyboard->frontWindow() : std::nullopt;
    const DictationInsertPlan plan = DictationInsertPlan::decide(
        clipboardOnly ? DictationInsertionMode::clipboardOnly : DictationInsertionMode::autoPaste, trusted, secureInput,
        front ? front->pid : std::nullopt, targetPid);
    const PasteIntoWindow into = front ? PasteIntoWindow::decide(text, front->windowClass, front->windowInstance)
                                       : PasteIntoWindow::decide(text, {}, {});
    // A terminal whose keys are not known has none to name, also when several lines were held back from it.
    const bool keysUnknown = into.terminal && front && !terminalPasteRoute(front->windowClass, front->windowInstance);
    // Set before any of the returns below, so the chord belongs to this insertion also when the
    // words are only copied.
    m_copiedPasteChord = keysUnknown ? std::nullopt : std::optional<PasteChord>(into.route.chord);

    if (!plan.isPaste()) {
        leaveCopied(into);
        // Not forced, so with preferences present a user who has been prompted once is not
        // prompted again.
        if (*plan.copyOnlyReason == DictationFallbackReason::noAccessibility)
            promptForAccessibility(false);
        co_return plan;
    }
    if (into.copyOnlyReason) {
        leaveCopied(into);
        co_return DictationInsertOutcome::copyOnly(*into.copyOnlyReason);
    }

    const bool viaPrimary = into.route.selection == PasteSelection::primary;
    // Starts as an empty Snapshot rather than none, so that a skipped save is not taken for a
    // failed one in the check below.
    std::optional<Snapshot> saved = Snapshot{};
    if (!keepOnClipboard)
        saved = co_await snapshotItems(PasteSelection::clipboard);
    if (!self)
        co_return plan;
    std::optional<Snapshot> savedPrimary = Snapshot{};
    // If the first save failed there is no use in waiting for a second one: the words are only
    // copied anyway.
    if (saved && viaPrimary)
        savedPrimary = co_await snapshotItems(PasteSelection::primary);
    if (!self)
        co_return plan;
    if (!saved || !savedPrimary) {
        // Typing now would put the words over contents that could not be kept: the words stay copied.
        leaveCopied(into);
        co_return DictationInsertOutcome::copyOnly(DictationFallbackReason::clipboardUnavailable);
    }
    // The copy took a moment: keys go only to the window that was in front when the insertion began.
    if (front) {
        const std::optional<FrontWindow> now = m_keyboard->frontWindow();
        // Compares windows, not processes: moving to another window of the same program also stops
        // the paste.
        if (!now || now->window != front->window) {
            leaveCopied(into);
            co_return DictationInsertOutcome::copyOnly(DictationFallbackReason::appChanged);
        }
    }

    // Marked transient either way: kept or given back, clipboard managers leave dictated words alone.
    writeText(into.text, true);
    if (viaPrimary)
        writeText(into.text, true, PasteSelection::primary);
    // Reference values for the restore. If our write brings the count to 5 and the user copies
    // something before the restore, it becomes 6, the comparison fails and the newer copy is kept.
    const int countAfterWrite = m_changeCount;
    const int primaryCountAfterWrite = m_primaryChangeCount;

    // A hot key still held keeps its passive grab, which would take our keys: wait until it is let go.
    if (m_clock) {
        // Looks again every 20 ms but not without end: once the deadline has passed the keys are
        // posted even if others are still down.
        const auto deadline = m_clock->monotonic() + keysReleasedWithin;
        while (m_keyboard->otherKeysDown() && m_clock->monotonic() < deadline) {
            co_await m_clock->sleep(20ms);
            if (!self)
                co_return plan;
        }
    }
    if (!m_keyboard->postPaste(into.route.chord)) {
        // Nothing was typed: leave the words on the clipboard rather than put the old contents over them.
        co_return DictationInsertOutcome::copyOnly(DictationFallbackReason::noAccessibility);
    }
    if (m_playPasted)
        m_playPasted();
    // With the words staying on the CLIPBOARD and PRIMARY not used there is nothing to give back.
    // Without a clock the delay cannot be waited out, so the words stay as well.
    if ((keepOnClipboard && !viaPrimary) || !m_clock)
        co_return plan;
    // The target program fetches the contents only after it has handled the keys; restoring at
    // once could make it paste the old contents.
    co_await m_clock->sleep(restoreAfter);
    if (!self)
        co_return plan;
    // Each selection is judged by its own count, so a new mouse selection does not keep the
    // CLIPBOARD from being restored.
    if (!keepOnClipboard && m_changeCount == countAfterWrite)
        restoreItems(*saved);
    if (viaPrimary && m_primaryChangeCount == primaryCountAfterWrite)
        restoreItems(*savedPrimary, PasteSelection::primary);
    co_return plan;
}

// The way for sessions with a typer. The clipboard is written only as a fallback or when the
// caller wants the words kept there.
QCoro::Task<DictationInsertOutcome> TextInsertionService::typeInstead(QString text, bool clipboardOnly, bool keepOnClipboard)
{
    QPointer<TextInsertionService> self(this);
    // Nobody knows which program is in front, so nobody knows the keys that would paste there.
    m_copiedPasteChord = std::nullopt;
    // Line breaks at the end must not make one line look like several: "hello\n" becomes "hello"
    // and is typed, while "a\nb\n" becomes "a\nb" and is only copied.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    if (clipboardOnly) {
        co_return copyFor(text, DictationFallbackReason::byPreference);
    }
    // Several lines typed into a terminal would run each one: they are only copied.
    if (text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0x2028)) || text.contains(QChar(0x2029))) {
        co_return copyFor(text, DictationFallbackReason::severalLines);
    }
    const TextTyper::Result typed = co_await m_typer->typeLine(text);
    if (!self)
        co_return DictationInsertOutcome::paste();
    // Typing is where the user may first be asked, so its result replaces an earlier answer from
    // availability, for example offered by refused.
    setPortalTyping(typed);
    if (typed != TextTyper::Result::typed) {
        co_return copyFor(text, DictationFallbackReason::noAccessibility);
    }
    if (keepOnClipboard)
        writeText(text, false);
    if (m_playPasted)
        m_playPasted();
    co_return DictationInsertOutcome::paste();
}

// Writes first and then checks, because setting the clipboard gives no sign of failure. If the
// words did not arrive, the given reason is replaced by notCopied, so nobody is told to paste
// them.
DictationInsertOutcome TextInsertionService::copyFor(const QString &text, DictationFallbackReason reason)
{
    writeText(text, false);
    if (clipboardHolds(text))
        return DictationInsertOutcome::copyOnly(reason);
    insertionLog().info(u"ℹ️", QStringLiteral("The clipboard did not take the words; they are in the dictation history"));
    return DictationInsertOutcome::copyOnly(DictationFallbackReason::notCopied);
}

// Without a check function the copy is taken to have worked.
bool TextInsertionService::clipboardHolds(const QString &text) const
{
    return !m_clipboardHolds || m_clipboardHolds(text);
}

bool TextInsertionService::applicationClipboardHolds(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // A Wayland compositor takes a selection only from the program that has the keyboard, and only that
    // program could read it back: with another one in front, Qt's own record of the copy is not the truth.
    if (QGuiApplication::platformName() == u"wayland" && !QGuiApplication::focusWindow())
        return false;
    // Only what this process owns is read (on X11 the server's record of the owner): nothing waits on another program.
    const QMimeData *data = clipboard->ownsClipboard() ? clipboard->mimeData() : nullptr;
    // When another program owns the clipboard, data is null and the answer is no, even if that
    // program happens to hold the same text.
    return data && data->text() == text;
}

// Turns a typing result into the state that screens show. The signal goes out only on a real
// change, so repeated typing with the same result does not make them refresh.
void TextInsertionService::setPortalTyping(TextTyper::Result result)
{
    const PortalTyping typing = result == TextTyper::Result::typed     ? PortalTyping::offered
                              : result == TextTyper::Result::refused ? PortalTyping::refused
                                                                      : PortalTyping::unavailable;
    if (typing == m_portalTyping)
        return;
    m_portalTyping = typing;
    Q_EMIT portalTypingChanged();
}

// Outside Wayland, trust alone decides. On Wayland the portal's answer is needed, and this never
// waits for it: while it is unknown the first read starts the check and returns false, and
// portalTypingChanged announces the answer later.
bool TextInsertionService::typesIntoOtherPrograms()
{
    if (!DesktopSession::isWayland())
        return isProcessTrusted();
    switch (m_portalTyping) {
    case PortalTyping::offered: return true;
    case PortalTyping::unknown: checkPortalTyping(); return false;
    case PortalTyping::refused:
    case PortalTyping::unavailable: return false;
    }
    return false;
}

// Called on each read while the state is unknown. The flag is raised before the question is
// queued, so several reads in a row ask only once. An answer never sets the state back to unknown.
void TextInsertionService::checkPortalTyping()
{
    if (!m_typer || m_checkingPortalTyping)
        return;
    m_checkingPortalTyping = true;
    // Asked from a property read (a line that says where dictated words go): an answer known at once must not
    // change the property inside the read that asked, so the question goes out on the next turn of the loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The coroutine takes self and typer as parameters, which are copied into its frame.
            // Captures would live in the lambda object, which is gone by the time the coroutine
            // resumes.
            fireAndForget(
                [](QPointer<TextInsertionService> self, TextTyper *typer) -> QCoro::Task<> {
                    const TextTyper::Result answer = co_await typer->availability();
                    if (!self)
                        co_return;
                    // Cleared before the state changes, so slots that run on the signal find the
                    // check finished.
                    self->m_checkingPortalTyping = false;
                    self->setPortalTyping(answer);
                }(QPointer<TextInsertionService>(this), m_typer.get()),
                QStringLiteral("TextInsertion.portal"));
        },
        Qt::QueuedConnection);
}

// copiesBehindOthers says whether a copy works while another program is in front. Where it does
// not, the text points to the Dictation history instead of naming paste keys that would find
// nothing.
QString TextInsertionService::portalTypingText(PortalTyping typing, bool copiesBehindOthers)
{
    if (!copiesBehindOthers) {
        // A dictation made with another program in front is neither copied nor pasted there.
        const QString kept = QStringLiteral(" What is not typed stays in the Dictation history, where you can copy it.");
        switch (typing) {
        // Leaves the switch for the second one below, whose wording for the unknown state fits
        // both cases.
        case PortalTyping::unknown: break;
        case PortalTyping::offered:
            return QStringLiteral("Typed through the desktop's portal, one line at a time (the desktop asks you once). "
                                  "Several lines are not typed: this desktop lets Tuvo copy only while its window is in "
                                  "front.")
                + kept;
        case PortalTyping::refused:
            return QStringLiteral("Not typed: you said no when the desktop asked to let Tuvo type; Tuvo asks again the next "
                                  "time it starts.")
                + kept;
        case PortalTyping::unavailable:
            return QStringLiteral("Not typed: this desktop has no portal through which Tuvo could type into other apps.")
                + kept;
        }
    }
    switch (typing) {
    case PortalTyping::unknown: return QStringLiteral("Asking the desktop whether Tuvo may type into other apps…");
    case PortalTyping::offered:
        return QStringLiteral("Typed through the desktop's portal, one line at a time (the desktop asks you once). "
                              "Several lines are copied: paste them with Ctrl+V, or Ctrl+Shift+V in a terminal.");
    case PortalTyping::refused:
        return QStringLiteral("Copied only: you said no when the desktop asked to let Tuvo type. Paste with Ctrl+V, or "
                              "Ctrl+Shift+V in a terminal; Tuvo asks again the next time it starts.");
    case PortalTyping::unavailable:
        return QStringLiteral("Copied only: this desktop has no portal through which Tuvo could type into other apps. "
                              "Paste with Ctrl+V, or Ctrl+Shift+V in a terminal.");
    }
    // Reached only for a value outside the enum, as the switch above returns for each of its
    // cases.
    return {};
}

// The key is stored on a forced prompt as well, so a later unforced call stays silent. Without
// preferences nothing can be remembered, and each call emits the signal.
void TextInsertionService::promptForAccessibility(bool force)
{
    if (m_preferences) {
        const QString key = QString::fromUtf16(promptedKey);
        if (!force && m_preferences->boolValue(key).value_or(false))
            return;
        m_preferences->setBool(key, true);
    }
    Q_EMIT accessibilitySetupRequested(force);
}

TextInsertionService &TextInsertionService::shared()
{
    // Built at the first call and never deleted, so references to it stay valid until the process
    // ends.
    static TextInsertionService *service = [] {
        Setup setup;
        setup.trust = std::make_unique<XTestAccessibilityTrust>();
        setup.clipboard = QGuiApplication::clipboard();
        setup.clipboardHolds = &TextInsertionService::applicationClipboardHolds;
        setup.preferences = &SettingsPreferences::standard();
        setup.clock = &Clock::system();
        // Keyboard, reader and owner come together or not at all. Without them insert has no keys
        // to send, and snapshots and reads go straight through Qt.
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        // The offscreen platform answers without a connection.
        if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr) {
            setup.keyboard = std::make_unique<X11PasteKeyboard>(
                connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
            setup.reader = std::make_unique<X11SelectionReader>(qgetenv("DISPLAY"));
            setup.owner = std::make_unique<X11SelectionOwner>(connection);
        }
        // On a Wayland session keys for other programs go through the desktop portal, never XTEST.
        if (DesktopSession::isWayland())
            setup.typer = std::make_unique<PortalKeyboardTyper>(
                QDBusConnection::sessionBus(), std::make_shared<KeychainSecretStore>(QString::fromUtf16(portalSecretService)));
        // The lambda holds a share in the sound object, which keeps it alive as long as the
        // service can play it.
        auto pop = std::make_shared<DesktopBeep>(DesktopBeep::Setup{{}, {}, QByteArrayLiteral("message"), QByteArrayLiteral("-14")});
        setup.playPasted = [pop] { pop->play(); };
        return new TextInsertionService(std::move(setup));
    }();
    return *service;
}

} // namespace quorvel
