#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QClipboard;

namespace quorvel {

class AccessibilityTrust;
class Clock;
class PasteKeyboard;
class SelectionOwner;
class TextInsertionService;

// The text selected in the window in front. On X11 the PRIMARY selection already holds it: it is read
// when its owner is the front window's process, with no key sent. Otherwise a Ctrl+C goes to that window
// and the CLIPBOARD is watched for up to 800 ms, the user's clipboard put back after. A terminal never gets
// Ctrl+C (it would interrupt the running command): there only PRIMARY counts. Other programs' selections
// are read without waiting on the UI thread; a clipboard that cannot be kept aside gets no Ctrl+C. UI thread
// only.
class SelectionGrabber
{
public:
    static constexpr int pollCount = 16;
    static constexpr std::chrono::milliseconds pollInterval{50};

    struct Setup
    {
        AccessibilityTrust *trust = nullptr;
        PasteKeyboard *keyboard = nullptr;
        SelectionOwner *owner = nullptr;
        // Snapshot, restore and the change count of the CLIPBOARD.
        TextInsertionService *insertion = nullptr;
        QClipboard *clipboard = nullptr;
        Clock *clock = nullptr;
    };

    explicit SelectionGrabber(Setup setup);

    // Over the application's X display, clipboard and text insertion.
    static SelectionGrabber &shared();

    // The selection exactly as the program holds it (not trimmed); none when nothing usable was selected
    // or keys cannot be sent.
    QCoro::Task<std::optional<QString>> grabSelectedText();
    // The last grab sent no Ctrl+C because the clipboard's owner did not answer in time.
    bool lastGrabFoundClipboardBusy() const { return m_clipboardBusy; }

private:
    QCoro::Task<std::optional<QString>> copyFromFrontWindow();

    Setup m_setup;
    QPointer<QClipboard> m_clipboard;
    bool m_clipboardBusy = false;
};

} // namespace quorvel
