#pragma once

#include "accessibility/PasteKeyboard.h"
#include "accessibility/SelectionReader.h"
#include "accessibility/TextTyper.h"
#include "dictation/DictationInsertPlan.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QClipboard;

namespace quorvel {

class AccessibilityTrust;
class Clock;
class PasteKeyboard;
class Preferences;
class SelectionOwner;
struct PasteIntoWindow;

// Puts finished text at the cursor of the window in front: the text goes on the CLIPBOARD (marked as
// secret so clipboard managers skip it), Ctrl+V is posted through XTEST, and the user's clipboard comes
// back 400 ms later unless another writer came first. A terminal gets one line only, with its own keys
// (and PRIMARY for those that paste it, given back the same way). What the clipboard held is copied aside
// without waiting on the UI thread; when its owner does not answer in time nothing is typed. When pasting
// is impossible or unwanted the text is only copied, with the reason. Dictated text never reaches the log.
// UI thread only.
// The core's `PasteIntoWindow` decides per front window (terminals by WM_CLASS through `terminalPasteRoute`;
// PRIMARY owned for Shift+Insert and given back; several lines or an unknown terminal: copy only). The clipboard is
// copied aside by `X11SelectionReader` on a worker with its own X connection, text first, 300 ms per answer and 2 s
// in all; this process's own selection is read from memory only while the server still names one of its windows the
// owner (`X11SelectionOwner::ownedByThisConnection`), since Qt learns of a new owner late.
//
// With a typer (a Wayland session's `PortalKeyboardTyper`) a line is typed without its line end; several lines, a
// refusal (remembered for the run) or no portal copy with the reason (severalLines, noAccessibility). A copy counts
// only when the clipboard holds the words (`applicationClipboardHolds`: owned by this process with that text; never
// as a native Wayland client without a focused window of its own): else the outcome is `notCopied`, and the HUD
// names the Dictation history with no paste keys.
class TextInsertionService : public QObject
{
    Q_OBJECT

public:
    // Every MIME type a selection offered, with its bytes.
    using Snapshot = QList<QPair<QString, QByteArray>>;

    static constexpr std::chrono::milliseconds restoreAfter{400};
    static constexpr std::chrono::milliseconds keysReleasedWithin{500};
    static constexpr auto insertionModeKey = u"dictation.insertionMode";
    static constexpr auto promptedKey = u"dictation.axPrompted";
    static constexpr auto transientHintType = u"x-kde-passwordManagerHint";

    struct Setup
    {
        std::unique_ptr<AccessibilityTrust> trust;
        std::unique_ptr<PasteKeyboard> keyboard;
        QClipboard *clipboard = nullptr;
        Preferences *preferences = nullptr;
        Clock *clock = nullptr;
        // Copies another program's selection aside; none: read through the clipboard (only when it is ours).
        std::unique_ptr<SelectionReader> reader;
        // Tells whose a selection is by the server's record (Qt's own belief can lag behind a new owner).
        std::unique_ptr<SelectionOwner> owner;
        // The soft "pasted" sound; empty: silent.
        std::function<void()> playPasted;
        // A Wayland session's typing: one line key by key into whatever has the keyboard (the program in
        // front is not known there), several lines only copied.
        std::unique_ptr<TextTyper> typer;
        // Whether the clipboard now holds these words (applicationClipboardHolds); none: taken to hold them.
        std::function<bool(const QString &)> clipboardHolds;
    };

    // Answers only whether it may paste (no clipboard or keyboard).
    explicit TextInsertionService(std::unique_ptr<AccessibilityTrust> trust, QObject *parent = nullptr);
    explicit TextInsertionService(Setup setup, QObject *parent = nullptr);
    ~TextInsertionService() override;

    // Whether the application's clipboard holds `text` as the desktop sees it, read without waiting on anyone.
    static bool applicationClipboardHolds(const QString &text);

    // Built on first use over the application's X display and clipboard.
    static TextInsertionService &shared();

    bool isProcessTrusted() const;
    bool prefersClipboardOnly() const;

    // Never fails: `inserted` means the chord was posted, not that the target took it. `targetPid` is the
    // process that was in front when the action began (none skips that test).
    QCoro::Task<DictationInsertOutcome> insert(QString text, std::optional<qint32> targetPid, bool keepOnClipboard);

    // Everything the selection holds, read without blocking; none when its owner did not answer in time.
    QCoro::Task<std::optional<Snapshot>> snapshotItems(PasteSelection selection = PasteSelection::clipboard);
    // Its plain text alone, the same way; none also when it holds no text.
    QCoro::Task<std::optional<QString>> readText(PasteSelection selection = PasteSelection::clipboard);
    // The application's CLIPBOARD text, read so through the shared service: empty when there is none or its
    // owner did not answer in time. What every view that reads the clipboard asks, never QClipboard itself (on
    // X11 its reads wait on the program that copied, seconds when it has stopped).
    static QCoro::Task<QString> clipboardText();
    // Owns the saved types again, or clears the selection for an empty snapshot.
    void restoreItems(const Snapshot &snapshot, PasteSelection selection = PasteSelection::clipboard);
    // Counts the clipboard's changes, ours included.
    int changeCount() const { return m_changeCount; }
    // The keys that paste words that were only copied, in the window that was in front at the last
    // insertion; none for a terminal whose keys are not known.
    std::optional<PasteChord> copiedPasteChord() const { return m_copiedPasteChord; }

    // How words reach other programs on a Wayland session, as last known: typed by the desktop's portal,
    // refused by the user, or copied only because nothing here can type. Unknown until asked.
    enum class PortalTyping { unknown, offered, refused, unavailable };
    bool typesThroughPortal() const { return m_typer != nullptr; }
    PortalTyping portalTyping() const { return m_portalTyping; }
    // Asks the portal whether it can type (the user is asked nothing); portalTypingChanged tells the answer.
    void checkPortalTyping();
    // Whether dictated words can reach other programs on this session: an X display only where it takes synthetic
    // keys (XTEST, `isProcessTrusted`), a Wayland session only through a portal that offered to. The first read asks
    // the portal; nothing is promised until it answered. Every sentence that promises typing into other programs
    // follows this.
    bool typesIntoOtherPrograms();
    // What Settings says of it: how words reach other programs on this session, and the reason when copied.
    // `copiesBehindOthers`: the clipboard can be written while another program is in front (not so natively on
    // Wayland, where words that are not typed stay in the Dictation history).
    static QString portalTypingText(PortalTyping typing, bool copiesBehindOthers);

    // Linux has no permission pane to open: both show the main window's auto-insert sheet, the prompt
    // only the first time ever unless forced.
    void promptForAccessibility(bool force);
    void openAccessibilitySettings() { promptForAccessibility(true); }

Q_SIGNALS:
    // `userAsked`: a click asked for it (the window comes forward); otherwise the sheet waits in the window.
    void accessibilitySetupRequested(bool userAsked);
    void portalTypingChanged();

private:
    void writeText(const QString &text, bool transient, PasteSelection selection = PasteSelection::clipboard);
    // Whether this process holds the selection, so its contents can be read from memory.
    bool holdsSelection(PasteSelection selection) const;
    // Copy only: the words where that window's paste keys find them.
    void leaveCopied(const PasteIntoWindow &into);
    // Copies the words for the user to paste: the reason when the clipboard holds them, else notCopied.
    DictationInsertOutcome copyFor(const QString &text, DictationFallbackReason reason);
    bool clipboardHolds(const QString &text) const;
    int changeCountOf(PasteSelection selection) const;
    QCoro::Task<DictationInsertOutcome> typeInstead(QString text, bool clipboardOnly, bool keepOnClipboard);
    void setPortalTyping(TextTyper::Result result);

    std::unique_ptr<AccessibilityTrust> m_trust;
    std::unique_ptr<PasteKeyboard> m_keyboard;
    QPointer<QClipboard> m_clipboard;
    Preferences *m_preferences = nullptr;
    Clock *m_clock = nullptr;
    std::unique_ptr<SelectionReader> m_reader;
    std::unique_ptr<SelectionOwner> m_owner;
    std::function<void()> m_playPasted;
    std::unique_ptr<TextTyper> m_typer;
    std::function<bool(const QString &)> m_clipboardHolds;
    int m_changeCount = 0;
    int m_primaryChangeCount = 0;
    std::optional<PasteChord> m_copiedPasteChord = PasteChord::ctrlV;
    PortalTyping m_portalTyping = PortalTyping::unknown;
    bool m_checkingPortalTyping = false;
};

} // namespace quorvel
