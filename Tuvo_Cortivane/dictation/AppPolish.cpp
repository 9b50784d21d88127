/*
 * Wires the polishing of selected text: the shared coordinator gets callbacks that grab the
 * selection, send it to be edited, and insert or copy the result. It shares the text insertion
 * service with dictation but has its own paste keyboard, front-window tracker and HUD. Finished
 * records go to the same recent and history stores as dictations. A helper also turns theme icons
 * into PNG files in the cache folder.
 */
#include "AppPolish.h"

#include "HudNotice.h"

#include "AppDictation.h"
#include "FrontmostTarget.h"
#include "PolishHUDController.h"
#include "SelectionGrabber.h"
#include "TextInsertionService.h"
#include "accessibility/PasteKeyboard.h"
#include "ai/OpenAIService.h"
#include "analytics/DictationAnalytics.h"
#include "backend/BackendError.h"
#include "desktopapps/DesktopAppLookup.h"
#include "dictation/DictationRecord.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/PolishCoordinator.h"
#include "dictation/RecentDictationsStore.h"
#include "gateway/SupabaseService.h"
#include "AppCommands.h"
#include "IslandPresence.h"
#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"
#include "support/Clock.h"
#include "support/OffThread.h"
#include "support/UuidSource.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>

#include <xcb/xcb.h>

namespace quorvel {

// Gives the path of a cached PNG of a theme icon, or an empty string when the theme lacks it or
// the file cannot be written. The name "folder" becomes icons/folder.png under the cache location.
// It is taken by value so that it belongs to the coroutine.
QCoro::Task<QString> themeIconFile(QString name)
{
    // The icon is drawn here (pictures belong to this thread); only its file is the worker's.
    const QIcon icon = QIcon::fromTheme(name);
    // A missing icon ends here, before any folder is created.
    if (icon.isNull())
        co_return QString();
    // Converted to QImage because a QPixmap belongs to the GUI thread, while a QImage may be used
    // on the worker. The requested size is 52 by 52, and an icon may supply a smaller picture.
    const QImage image = icon.pixmap(52, 52).toImage();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/icons");
    // The worker gets its own copies of the picture and paths. A file already there is returned as
    // it is, not written again.
    co_return co_await runOffThread([image, folder, file = folder + u'/' + name + QStringLiteral(".png")] {
        // Only a file of its own counts as written (a pipe or a folder in its place does not).
        if (QFileInfo(file).isFile())
            return file;
        // Creates missing parents too. Its result needs no test, since saving into a folder that
        // does not exist fails and gives the empty string.
        QDir().mkpath(folder);
        return image.save(file, "PNG") ? file : QString();
    });
}

void installPolish(QQmlEngine &engine)
{
    // Initialised once by the lambda; without an X11 connection it holds null, and that null is
    // what the front-window tracker below receives.
    static std::unique_ptr<PasteKeyboard> keyboard = [] {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        return connection ? std::make_unique<X11PasteKeyboard>(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
                          : std::unique_ptr<PasteKeyboard>();
    }();
    PolishCoordinator &coordinator = PolishCoordinator::shared();
    TextInsertionService &insertion = TextInsertionService::shared();
    auto *hud = new PolishHUDController(PolishHUDController::Setup{
        .engine = &engine,
        .coordinator = &coordinator,
        .islandVisible = [] { return IslandPresence::shared().isVisible(); },
        .dictationShowing = [] { return DictationCoordinator::shared().phase() != DictationCoordinator::Phase::idle; },
        .openAccessibilitySettings =
            [&insertion] {
                if (AppCommands *app = AppCommands::current())
                    app->activateMainWindow();
                // This is the forced request, made by the user, so the sheet appears however often
                // it was shown before.
                insertion.openAccessibilitySettings();
            },
        .copiedPasteChord = [&insertion] { return insertion.copiedPasteChord(); },
        .notify = [](const QString &title, const QString &body) { HudNotice::post(QStringLiteral("polish-hud"), title, body); },
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, hud, &PolishHUDController::shutDown);

    PolishCoordinator::Services services;
    services.isAuthenticated = [] { return SupabaseService::shared().isAuthenticated(); };
    services.isTrusted = [&insertion] { return insertion.isProcessTrusted(); };
    // Not forced, unlike the HUD's button: the insertion service shows this prompt only the first
    // time ever.
    services.promptForAccessibility = [&insertion] { insertion.promptForAccessibility(false); };
    // Static, so the frontmostApp callback can use it without a capture long after this function
    // has returned.
    static FrontmostTarget *const front = new FrontmostTarget(
        keyboard.get(), DesktopAppLookup::system(), &coordinator,
        [&coordinator](const DictationCoordinator::TargetApp &named) { coordinator.nameTargetApp(named); });
    services.frontmostApp = [] { return front->take(); };
    services.grabSelection = [] { return SelectionGrabber::shared().grabSelectedText(); };
    // Speaks of the latest grab, so it means something only after grabSelection has run.
    services.grabFoundClipboardBusy = [] { return SelectionGrabber::shared().lastGrabFoundClipboardBusy(); };
    services.polish = [](QString text) { return OpenAIService::shared().copyEdit(std::move(text)); };
    // Same contract as for dictation: the returned task does the work, and keep asks for the text
    // to stay on the clipboard.
    services.insert = [&insertion](QString text, std::optional<qint32> pid, bool keep) {
        return insertion.insert(std::move(text), pid, keep);
    };
    // Writes directly, without the insertion service's later restore, so the text stays until
    // something else is copied. It sets CLIPBOARD, not PRIMARY.
    services.copyToClipboard = [](const QString &text) { QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard); };
    services.store = [](const DictationRecord &record) {
        RecentDictationsStore::shared().add(record);
        LocalDictationHistoryStore::shared().append(record);
    };
    services.reportOutcome = [](const QString &outcome, int count) {
        MacAnalytics::polishCompleted(SupabaseService::shared().analytics(), outcome, count);
    };
    services.shortcutText = [] {
        return DesktopOffers::shortcutOrCommand(GlobalShortcutRegistry::shared(), GlobalShortcutName::polishSelection);
    };
    services.presentHUD = [hud] { hud->show(); };
    services.hideHUD = [hud] { hud->hide(); };
    // Rethrows to see the type, as the recorder adapter does for a denied microphone: a
    // BackendError counts only when it is a transport failure, and an error of another type gives
    // false. The pointer must not be null.
    services.isNetworkFailure = [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const BackendError &backend) {
            return backend.isTransport();
        } catch (...) {
            return false;
        }
    };
    services.themeIconFile = [](QString name) { return themeIconFile(std::move(name)); };
    services.clock = &Clock::system();
    services.uuids = &UuidSource::system();
    // A copy of the default locale at installation; a later change of the default does not reach
    // the coordinator.
    services.locale = QLocale();
    // Hands everything over at once, so a service assigned after this line would not reach the
    // coordinator.
    coordinator.configure(std::move(services));
}

} // namespace quorvel
