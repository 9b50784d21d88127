#pragma once

#include "CaptureIslandState.h"
#include "CaptureIslandVoice.h"
#include "ScriptedIslandVoice.h"
#include "DocumentTextExtractor.h"
#include "InMemoryShortcutRegistry.h"
#include "QuickNoteChordTrigger.h"
#include "ai/OpenAIChatProviding.h"
#include "capture/CaptureComposer.h"
#include "dictation/DictationCoordinator.h"
#include "notes/InMemoryEntryDataStore.h"
#include "preferences/InMemoryPreferences.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"

#include "Gate.h"
#include "ManualClock.h"
#include "QmlHarness.h"
#include "EventWait.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quorvel::test {

// Photo text on request; each read can be held at a gate.
class HeldImageReader final : public CaptureImageTextExtracting
{
public:
    QCoro::Task<QString> extractImageText(QByteArray) override
    {
        ++reads;
        if (hold)
            co_await gate;
        co_return QStringLiteral("whiteboard text");
    }
    bool hold = false;
    Gate gate;
    int reads = 0;
};

// A card over in-memory stores, the real document reader, a scripted coordinator and a manual clock,
// shown offscreen in a window laid out as the dashboard lays it out.
class CaptureIslandTest : public ::testing::Test
{
protected:
    static inline const QUuid userId = QUuid::fromString(QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000AB"));

    CaptureIslandTest()
    {
        entries.userId = userId;
        tasks.userId = userId;
        notifications.addObserver(QStringLiteral("JournalEntriesRefreshed"), &observing,
                                  [this](const Notification &) { ++refreshes; });
    }

    // Where the card keeps its unsent text; none: the app's (nobody is signed in there in tests).
    AccountDraftStore *drafts = nullptr;

    std::unique_ptr<CaptureIslandState> makeState(QStringList arguments = {})
    {
        auto composer = std::make_unique<CaptureComposer>(CaptureComposer::Collaborators{
            .entryStore = entries, .taskStore = tasks, .imageTextExtractor = &images, .documentReader = documents,
            .clock = clock, .uuids = uuids});
        auto scripted = std::make_unique<ScriptedIslandVoice>();
        voice = scripted.get();
        auto made = std::make_unique<CaptureIslandState>(CaptureIslandState::Collaborators{
            std::move(composer), std::move(scripted), dictation, chord, shortcuts, clock, notifications,
            [this](QString question) { asked.append(question); }, std::move(arguments),
            {QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("csv"),
             QStringLiteral("rtf"), QStringLiteral("docx")},
            drafts});
        QObject::connect(made.get(), &CaptureIslandState::focusFieldRequested, made.get(), [this] { ++focusRequests; });
        return made;
    }

    // The card in an 800×520 window, 40 px in from the sides and 22 px above the bottom.
    void show(CaptureIslandState *islandState)
    {
        QQmlComponent component(&harness.engine());
        harness.engine().addImportPath(QStringLiteral("qrc:/"));
        component.setData(R"(
import TuvoCortivane
import TuvoCortivane.Capture
import QtQuick
import QtQuick.Window

Window {
    id: window
    width: 800
    height: 520
    visible: true
    required property CaptureIslandState islandState
    CaptureIsland {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.bottomMargin: 22
        islandState: window.islandState
    }
}
)",
                          QUrl(QStringLiteral("inline:CaptureIslandHost.qml")));
        // The module's types load asynchronously from the resources.
        ASSERT_TRUE(test::waitUntil([&] { return !component.isLoading(); }, 10000));
        QObject *made = component.createWithInitialProperties({{QStringLiteral("islandState"), QVariant::fromValue(islandState)}});
        ASSERT_TRUE(made) << component.errorString().toStdString();
        host = qobject_cast<QQuickWindow *>(made);
        harness.adopt(host);
        settle();
    }

    // The window goes before the state it shows.
    ~CaptureIslandTest() override { closeWindow(); }
    void closeWindow()
    {
        delete host.data();
        settle();
    }

    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    // The first item of that name in the visual tree (Repeater rows are there, not among QObject children),
    // a visible one when there is one.
    static QQuickItem *visualItem(QQuickItem *root, const QString &objectName, bool visibleOnly)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == objectName && (!visibleOnly || root->isVisible()))
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = visualItem(child, objectName, visibleOnly))
                return found;
        return nullptr;
    }
    QObject *find(const QString &objectName) const
    {
        if (!host)
            return nullptr;
        if (QQuickItem *item = visualItem(host->contentItem(), objectName, true))
            return item;
        if (QQuickItem *item = visualItem(host->contentItem(), objectName, false))
            return item;
        return host->findChild<QObject *>(objectName);
    }
    QQuickItem *findItem(const QString &objectName) const { return qobject_cast<QQuickItem *>(find(objectName)); }

    QString text(const QString &objectName) const
    {
        QObject *found = find(objectName);
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(objectName);
    }

    // Visible on screen: the item and all its parents.
    bool shows(const QString &objectName) const
    {
        return host && visualItem(host->contentItem(), objectName, true);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString writePicture(const QString &name, QSize size, QColor colour, const char *format = "PNG")
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = files.filePath(name);
        EXPECT_TRUE(picture.save(path, format));
        return path;
    }

    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)};
    SequentialUuidSource uuids;
    InMemoryEntryDataStore entries{clock, uuids};
    InMemoryTaskDataStore tasks{clock, &uuids};
    HeldImageReader images;
    DocumentTextReader documents;
    DictationCoordinator dictation;
    InMemoryPreferences preferences;
    QuickNoteChordTrigger chord{preferences};
    InMemoryShortcutRegistry shortcuts{preferences};
    NotificationCenter notifications;
    // Ends the observation before the centre goes.
    QObject observing;
    ScriptedIslandVoice *voice = nullptr;
    QStringList asked;
    int refreshes = 0;
    int focusRequests = 0;
    QTemporaryDir files;
    // Goes after the window that shows it.
    std::unique_ptr<CaptureIslandState> island;
    QmlHarness harness;
    QPointer<QQuickWindow> host;
};

} // namespace quorvel::test
