#pragma once

#include "QmlHarness.h"

#include "audio/ScriptedAudioPlayer.h"
#include "notes/MacNotePlayer.h"
#include "Gate.h"
#include "ManualClock.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// Loads a QML host (a window importing TuvoCortivane) from a local file, as the app's module is found
// through its qmldir in the resources; waits until the window is on screen.
inline QQuickWindow *loadNoteViewHost(QmlHarness &harness, QTemporaryDir &folder, const QByteArray &qml)
{
    harness.engine().addImportPath(QStringLiteral("qrc:/"));
    QFile file(folder.filePath(QStringLiteral("Host.qml")));
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(qml);
    file.close();
    QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

// Finds an item by objectName through the visual tree as well, where list delegates live (they have no
// QObject parent).
inline QQuickItem *findVisualItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findVisualItem(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem *findVisualItem(QQuickWindow *window, const QString &name)
{
    return window ? findVisualItem(window->contentItem(), name) : nullptr;
}

// A note player over scripted platform players, a manual clock and an answer-at-once resolver that can
// be told to hold or fail.
struct ScriptedNotePlayer
{
    ScriptedNotePlayer()
    {
        MacNotePlayer::Collaborators collaborators;
        collaborators.resolveURL = [this](QString path) { return resolve(std::move(path)); };
        collaborators.clock = &clock;
        collaborators.players = &players;
        collaborators.accountChanges = &accounts;
        collaborators.mutePlayers = false;
        player = std::make_unique<MacNotePlayer>(collaborators);
    }

    ScriptedAudioPlayer *platform() const { return qobject_cast<ScriptedAudioPlayer *>(player->platformPlayer()); }

    QCoro::Task<QUrl> resolve(QString path)
    {
        if (hold)
            co_await gate;
        if (failResolving)
            throw std::runtime_error("no address");
        co_return QUrl(QStringLiteral("https://media.test/") + path);
    }

    ManualClock clock;
    ScriptedAudioPlayerFactory players;
    AccountChangeSource accounts;
    bool hold = false;
    bool failResolving = false;
    Gate gate;
    std::unique_ptr<MacNotePlayer> player;
};

} // namespace quorvel::test
