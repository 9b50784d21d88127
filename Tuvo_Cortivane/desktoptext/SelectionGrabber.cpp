/*
 * Fetches the text selected in the front window, either by reading PRIMARY or by sending a copy
 * key and watching the clipboard's change count. grabSelectedText chooses the way;
 * copyFromFrontWindow then needs a strict order of snapshot, key, polling, reading and restoring.
 * TextInsertionService does the reading, counting and restoring, and a QPointer to it is checked
 * after the waits because it can be destroyed meanwhile.
 */
#include "SelectionGrabber.h"

#include "TextInsertionService.h"
#include "accessibility/AccessibilityTrust.h"
#include "accessibility/PasteKeyboard.h"
#include "accessibility/SelectionOwner.h"
#include "dictation/DictationMerging.h"
#include "support/Clock.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

namespace quorvel {

namespace {

// Trimming is only for the test; text with content comes back with its outer spaces intact.
std::optional<QString> unlessBlank(std::optional<QString> text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// Either half of the window's class can identify a terminal, so both are tried.
bool isTerminal(const FrontWindow &front)
{
    return RemoteDictationPlan::isShellLikeWindowClass(front.windowClass)
        || RemoteDictationPlan::isShellLikeWindowClass(front.windowInstance);
}

} // namespace

SelectionGrabber::SelectionGrabber(Setup setup)
    : m_setup(setup)
    , m_clipboard(setup.clipboard)
{
}

QCoro::Task<std::optional<QString>> SelectionGrabber::grabSelectedText()
{
    m_clipboardBusy = false;
    if (!m_setup.trust || !m_setup.trust->isProcessTrusted() || !m_setup.keyboard || !m_clipboard)
        co_return std::nullopt;
    const std::optional<FrontWindow> front = m_setup.keyboard->frontWindow();
    if (!front)
        co_return std::nullopt;
    const std::optional<qint32> owner = m_setup.owner ? m_setup.owner->primaryOwnerPid() : std::nullopt;
    // With an unknown owner the copy key is tried instead. Once the owner matches, blank text ends
    // the grab and no key is sent.
    if (owner && front->pid == owner) {
        QPointer<TextInsertionService> alive(m_setup.insertion);
        std::optional<QString> selected = co_await m_setup.insertion->readText(PasteSelection::primary);
        co_return alive ? unlessBlank(std::move(selected)) : std::nullopt;
    }
    if (isTerminal(*front))
        co_return std::nullopt;
    co_return co_await copyFromFrontWindow();
}

QCoro::Task<std::optional<QString>> SelectionGrabber::copyFromFrontWindow()
{
    TextInsertionService &insertion = *m_setup.insertion;
    QPointer<TextInsertionService> alive(&insertion);
    // Without the user's clipboard kept aside a copy would lose it: then nothing is sent.
    const std::optional<TextInsertionService::Snapshot> saved = co_await insertion.snapshotItems();
    if (!alive)
        co_return std::nullopt;
    if (!saved) {
        m_clipboardBusy = true;
        co_return std::nullopt;
    }
    // Taken after the snapshot and before the key, so a later change can be read as the answer to
    // the copy.
    const int start = insertion.changeCount();
    m_setup.keyboard->postCopy();

    std::optional<QString> text;
    // 16 polls of 50 ms make the 800 ms limit. A change without text at poll 8 or earlier gets one
    // more 50 ms wait; from poll 9 on it is taken as it is.
    for (int poll = 1; poll <= pollCount; ++poll) {
        co_await m_setup.clock->sleep(pollInterval);
        if (!alive)
            co_return std::nullopt;
        if (insertion.changeCount() == start)
            continue;
        text = co_await insertion.readText();
        if (!alive)
            co_return std::nullopt;
        // Early on, a copy without plain text yet gets one more interval for it to follow.
        if (!text && poll <= pollCount / 2) {
            co_await m_setup.clock->sleep(pollInterval);
            if (!alive)
                co_return std::nullopt;
            text = co_await insertion.readText();
            if (!alive)
                co_return std::nullopt;
        }
        break;
    }
    // An unchanged count means nothing was replaced. Restoring waits until the text has been read,
    // since it overwrites the copy.
    if (insertion.changeCount() != start)
        insertion.restoreItems(*saved);
    co_return unlessBlank(text);
}

SelectionGrabber &SelectionGrabber::shared()
{
    // Owns what the grabber's Setup only points to. It is never deleted, so those pointers stay
    // valid until the process ends.
    struct Parts
    {
        XTestAccessibilityTrust trust;
        std::unique_ptr<PasteKeyboard> keyboard;
        std::unique_ptr<SelectionOwner> owner;
    };
    static Parts *parts = [] {
        auto *made = new Parts;
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        // Without an X11 connection the keyboard stays null, and grabSelectedText then returns
        // none.
        if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr) {
            made->keyboard = std::make_unique<X11PasteKeyboard>(
                connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
            made->owner = std::make_unique<X11SelectionOwner>(connection);
        }
        return made;
    }();
    static SelectionGrabber grabber(Setup{&parts->trust, parts->keyboard.get(), parts->owner.get(), &TextInsertionService::shared(),
                                          QGuiApplication::clipboard(), &Clock::system()});
    return grabber;
}

} // namespace quorvel
