/*
 * Wires the saving of copied links: it builds the HUD, then gives the shared coordinator callbacks
 * for reading the clipboard, saving a link and making an import client. The clipboard read, the
 * save and the client are coroutines, so the UI thread is not held while they wait. The link saver
 * and the network manager are created on first use and then shared by later calls.
 */
#include "AppLinkSave.h"

#include "HudNotice.h"

#include "LinkSaveCoordinator.h"
#include "LinkSaveHUDController.h"
#include "ShareImportClient.h"
#include "dictation/DictationCoordinator.h"
#include "dictation/PolishCoordinator.h"
#include "editing/EntryManualEditService.h"
#include "gateway/SupabaseService.h"
#include "IslandPresence.h"
#include "GlobalShortcutRegistry.h"
#include "DesktopOffers.h"
#include "TextInsertionService.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"

#include <QtCore/QMimeData>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QNetworkAccessManager>

namespace quorvel {

namespace {

// The clipboard's text and URI list, read through the text insertion service: never QClipboard on this thread.
QCoro::Task<LinkSaveCoordinator::Copied> readCopied()
{
    // Stays empty when the snapshot is missing, so an owner that did not answer in time looks the
    // same as a clipboard without text or links.
    LinkSaveCoordinator::Copied copied;
    const std::optional<TextInsertionService::Snapshot> items = co_await TextInsertionService::shared().snapshotItems();
    // The first non-empty entry of each type wins and other types are ignored: text/plain "a",
    // text/html, text/plain "b" gives the text "a".
    for (const auto &[type, bytes] : items.value_or(TextInsertionService::Snapshot())) {
        if (type == u"text/plain" && copied.text.isEmpty())
            copied.text = QString::fromUtf8(bytes);
        else if (type == u"text/uri-list" && copied.uriList.isEmpty())
            copied.uriList = QString::fromUtf8(bytes);
    }
    co_return copied;
}

// Makes a new client for each call, so that it carries the access token of that moment.
QCoro::Task<std::unique_ptr<ShareImportClient>> importClient()
{
    // One manager for all clients, made on the first call and not deleted; each client only refers
    // to it.
    static QNetworkAccessManager *network = new QNetworkAccessManager;
    SupabaseService &supabase = SupabaseService::shared();
    // Awaited before the client exists because the token is one of its constructor arguments.
    const QString token = co_await supabase.currentAccessToken();
    auto client = std::make_unique<ShareImportClient>(supabase.config().projectURL, supabase.config().anonKey, token,
                                                      *network, Clock::system());
    client->sendAsSessionOf(supabase.client());
    co_return client;
}

} // namespace

void installLinkSave(QQmlEngine &engine)
{
    LinkSaveCoordinator &coordinator = LinkSaveCoordinator::shared();
    // The HUD also asks whether the dictation or polish card is up, which here means that
    // coordinator's phase is anything but idle.
    auto *hud = new LinkSaveHUDController(LinkSaveHUDController::Setup{
        .engine = &engine,
        .coordinator = &coordinator,
        .islandVisible = [] { return IslandPresence::shared().isVisible(); },
        .dictationShowing = [] { return DictationCoordinator::shared().phase() != DictationCoordinator::Phase::idle; },
        .polishShowing = [] { return PolishCoordinator::shared().phase() != PolishCoordinator::Phase::idle; },
        .notifyFailure = [](const QString &message) { HudNotice::post(QStringLiteral("link-save-hud"), message, {}); },
    });
    // The HUD is shut down as the application quits, while the QML engine it was given still
    // exists.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, hud, &LinkSaveHUDController::shutDown);

    static std::shared_ptr<SharedLinkSaver> saver;
    LinkSaveCoordinator::Services services;
    services.isAuthenticated = [] { return SupabaseService::shared().isAuthenticated(); };
    services.readClipboard = &readCopied;
    // A coroutine lambda without captures: saver is static, so nothing is lost if the closure goes
    // away while the save is suspended.
    services.saveLink = [](QUrl url) -> QCoro::Task<SharedLinkSaveOutcome> {
        // Built at the first save rather than at installation, so the edit service's data store is
        // not asked for until a link is saved.
        if (!saver)
            saver = std::make_shared<SharedLinkSaver>(
                EntryManualEditService::shared().dataStore(), [] { return Clock::system().now(); }, UuidSource::system());
        // The task's own share keeps the saver alive across the wait, whatever happens to the
        // static pointer meanwhile.
        std::shared_ptr<SharedLinkSaver> holding = saver;
        co_return co_await holding->save(std::move(url), QString());
    };
    services.importClient = &importClient;
    services.postRefreshed = [] { NotificationCenter::shared().post(LinkSaveCoordinator::refreshedNotification); };
    services.shortcutText = [] {
        return DesktopOffers::shortcutOrCommand(GlobalShortcutRegistry::shared(), GlobalShortcutName::saveCopiedLink);
    };
    services.readsOtherProgramsClipboard = [] { return DesktopOffers::otherProgramsClipboard(); };
    services.currentUserId = [] { return SupabaseService::shared().currentUserId(); };
    services.presentHUD = [hud] { hud->show(); };
    services.hideHUD = [hud] { hud->hide(); };
    services.clock = &Clock::system();
    services.uuids = &UuidSource::system();
    // Last, because the services are moved into the coordinator here.
    coordinator.configure(std::move(services));
}

} // namespace quorvel
