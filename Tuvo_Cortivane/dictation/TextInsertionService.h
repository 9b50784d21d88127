#pragma once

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

// Puts finished text at the cursor of the window in front: the text goes on the CLIPBOARD (marked as
// secret so clipboard managers skip it), Ctrl+V (Ctrl+Shift+V into a terminal) is posted through XTEST,
// and the user's clipboard comes back 400 ms later unless another writer came first. When pasting is
// impossible or unwanted the text is only copied, with the reason. Dictated text never reaches the log.
// UI thread only.
class TextInsertionService : public QObject
{
    Q_OBJECT

public:
    // Every MIME type the clipboard offered, with its bytes.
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
        // The soft "pasted" sound; empty: silent.
        std::function<void()> playPasted;
    };

    // Answers only whether it may paste (no clipboard or keyboard).
    explicit TextInsertionService(std::unique_ptr<AccessibilityTrust> trust, QObject *parent = nullptr);
    explicit TextInsertionService(Setup setup, QObject *parent = nullptr);
    ~TextInsertionService() override;

    // Built on first use over the application's X display and clipboard.
    static TextInsertionService &shared();

    bool isProcessTrusted() const;
    bool prefersClipboardOnly() const;

    // Never fails: `inserted` means the chord was posted, not that the target took it. `targetPid` is the
    // process that was in front when the action began (none skips that test).
    QCoro::Task<DictationInsertOutcome> insert(QString text, std::optional<qint32> targetPid, bool keepOnClipboard);

    Snapshot snapshotItems() const;
    // Owns the saved types again, or clears the clipboard for an empty snapshot.
    void restoreItems(const Snapshot &snapshot);
    // Counts the clipboard's changes, ours included.
    int changeCount() const { return m_changeCount; }

    // Linux has no permission pane to open: both show the main window's auto-insert sheet, the prompt
    // only the first time ever unless forced.
    void promptForAccessibility(bool force);
    void openAccessibilitySettings() { promptForAccessibility(true); }

Q_SIGNALS:
    void accessibilitySetupRequested();

private:
    void writeText(const QString &text, bool transient);

    std::unique_ptr<AccessibilityTrust> m_trust;
    std::unique_ptr<PasteKeyboard> m_keyboard;
    QPointer<QClipboard> m_clipboard;
    Preferences *m_preferences = nullptr;
    Clock *m_clock = nullptr;
    std::function<void()> m_playPasted;
    int m_changeCount = 0;
};

} // namespace quorvel
