// The app's one file chooser against a desktop portal stand-in on a private bus: what it asks the portal,
// what it makes of the answers, and the app's own panel where no portal answers.
#include "FileChooser.h"
#include "FileChooserRequest.h"
#include "Gate.h"
#include "PortalFileChooserStandIn.h"
#include "PrivateSessionBus.h"
#include "TaskRunner.h"

#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusArgument>
#include <QtGui/QWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The fallback as the portal's absence calls it: records the panel, answers a fixed file.
QCoro::Task<QList<QUrl>> scriptedWidgetPanel(FilePanel panel, QStringList *asked)
{
    // Nothing here suspends, so the answer is ready without the event loop. The title goes into
    // the caller's list, which must outlive the task.
    asked->append(panel.title);
    co_return QList<QUrl>{QUrl::fromLocalFile(u"/tmp/from-widget.txt"_s)};
}

// The app's own panel held open until the test lets it answer; it says when it is brought forward.
struct HeldPanels
{
    // Copies share one state: the panel awaits a copy, while the tests watch and release this one.
    Gate answer;
    QStringList asked;
    QList<QWindow *> owners;
    int broughtForward = 0;
};

// The panel is taken by value so that it lives in the coroutine across the wait; `held` is a bare
// pointer and must outlive the task.
QCoro::Task<QList<QUrl>> heldWidgetPanel(FilePanel panel, HeldPanels *held)
{
    held->asked.append(panel.title);
    // Read before the wait, so the list holds the owner as it was when the panel opened, null if
    // there was none.
    held->owners.append(panel.parent.data());
    *panel.bringForward = [held] { ++held->broughtForward; };
    co_await Gate(held->answer);
    *panel.bringForward = nullptr;
    // The title becomes the file name, so an answer shows which ask it belongs to: "export" gives
    // /tmp/export.
    co_return QList<QUrl>{QUrl::fromLocalFile(u"/tmp/"_s + panel.title)};
}

// The portal's a(sa(us)) filters as plain text: "Images: *.png *.jpg".
QStringList filterTexts(const QVariant &value)
{
    QStringList texts;
    // The const matters: QDBusArgument has reading and writing overloads of the begin and end
    // calls, and a const object picks the reading ones. Each begin needs its matching end, in the
    // order of the signature, or the next read starts in the wrong place.
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name;
        QStringList globs;
        argument.beginStructure();
        argument >> name;
        argument.beginArray();
        while (!argument.atEnd()) {
            // The kind is read only to move on to the glob after it, and is then dropped.
            uint kind = 0;
            QString glob;
            argument.beginStructure();
            argument >> kind >> glob;
            argument.endStructure();
            globs.append(glob);
        }
        argument.endArray();
        argument.endStructure();
        texts.append(name + u": "_s + globs.join(u' '));
    }
    argument.endArray();
    return texts;
}

class FileChooserPortalTest : public ::testing::Test
{
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests use both
    // connections without checking them again.
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon could start";
        portalBus = bus.connect(u"file-portal"_s);
        client = bus.connect(u"file-client"_s);
        ASSERT_TRUE(portalBus->isConnected() && client->isConnected());
        // Created but not yet on the bus: until a test calls offerPortal(), nobody owns the
        // portal's name and the fallback is what answers.
        standIn = std::make_unique<PortalFileChooserStandIn>(*portalBus);
    }

    // The object is registered before the name, so whoever sees the name owned finds the object
    // there. A failed assertion leaves only this helper, not the test that called it.
    void offerPortal()
    {
        ASSERT_TRUE(portalBus->registerObject(u"/org/freedesktop/portal/desktop"_s, standIn.get(), QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalBus->registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    // The fallback captures the fixture, so the chooser must not outlive the test.
    FileChooser chooser()
    {
        return FileChooser(*client, [this](FilePanel panel) { return scriptedWidgetPanel(std::move(panel), &widgetAsked); });
    }

    PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> portalBus;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<PortalFileChooserStandIn> standIn;
    QStringList widgetAsked;
};

TEST_F(FileChooserPortalTest, OpenPanelsAskThePortalAndTakeItsLocalFiles)
{
    offerPortal();
    // Three uris go in and two files come out: %20 is decoded to a space, and the https one is
    // dropped.
    standIn->uris = {u"file:///home/me/a%20b.png"_s, u"https://example.com/remote.png"_s, u"file:///home/me/c.jpg"_s};
    FileChooser files = chooser();
    FilePanel panel;
    panel.mode = FilePanel::Mode::openFiles;
    panel.title = u"Attach images"_s;
    // Two forms of filter: a label with its globs in brackets, and a bare pattern that has to
    // serve as its own label, hence "*.txt: *.txt" below.
    panel.nameFilters = {u"Images (*.png *.jpg)"_s, u"*.txt"_s};
    const QList<QUrl> chosen = runTask(files.choose(panel));
    EXPECT_EQ(chosen, (QList<QUrl>{QUrl::fromLocalFile(u"/home/me/a b.png"_s), QUrl::fromLocalFile(u"/home/me/c.jpg"_s)}))
        << "only files of this computer";
    ASSERT_EQ(standIn->calls.size(), 1);
    const PortalFileChooserStandIn::Call &call = standIn->calls.first();
    EXPECT_EQ(call.method, u"OpenFile"_s);
    EXPECT_EQ(call.title, u"Attach images"_s);
    EXPECT_TRUE(call.options.value(u"multiple"_s).toBool());
    EXPECT_FALSE(call.options.contains(u"directory"_s));
    EXPECT_EQ(filterTexts(call.options.value(u"filters"_s)), (QStringList{u"Images: *.png *.jpg"_s, u"*.txt: *.txt"_s}));
    EXPECT_TRUE(widgetAsked.isEmpty());

    // A folder, and a cancel.
    standIn->response = 1;
    // The uris set above are not cleared, so the empty result has to come from the response.
    panel.mode = FilePanel::Mode::openFolder;
    panel.nameFilters.clear();
    EXPECT_TRUE(runTask(files.choose(panel)).isEmpty());
    EXPECT_TRUE(standIn->calls.last().options.value(u"directory"_s).toBool());
    EXPECT_FALSE(standIn->calls.last().options.contains(u"filters"_s));
}

TEST_F(FileChooserPortalTest, ASaveSuggestsItsNameAndStartsInDocuments)
{
    offerPortal();
    standIn->uris = {u"file:///home/me/Documents/Weekly%20notes.md"_s};
    FileChooser files = chooser();
    FilePanel panel;
    panel.mode = FilePanel::Mode::saveFile;
    panel.title = u"Save as Markdown"_s;
    panel.currentName = u"Weekly notes.md"_s;
    EXPECT_EQ(runTask(files.choose(panel)), QList<QUrl>{QUrl::fromLocalFile(u"/home/me/Documents/Weekly notes.md"_s)});
    const PortalFileChooserStandIn::Call &call = standIn->calls.first();
    EXPECT_EQ(call.method, u"SaveFile"_s);
    EXPECT_EQ(call.options.value(u"current_name"_s).toString(), u"Weekly notes.md"_s);
    QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toUtf8();
    // QByteArray compares by length, so the ending zero has to be added as a byte of its own to
    // match what was sent.
    folder.append('\0');
    EXPECT_EQ(call.options.value(u"current_folder"_s).toByteArray(), folder) << "a zero-ended byte path";
}

TEST_F(FileChooserPortalTest, WithoutAPortalTheAppsOwnPanelOpens)
{
    FileChooser files = chooser();
    FilePanel panel;
    panel.title = u"Choose files"_s;
    EXPECT_EQ(runTask(files.choose(panel)), QList<QUrl>{QUrl::fromLocalFile(u"/tmp/from-widget.txt"_s)});
    EXPECT_EQ(widgetAsked, QStringList{u"Choose files"_s});

    // Asked for the app's own panel, the portal is not asked even where it runs.
    offerPortal();
    panel.widgetOnly = true;
    runTask(files.choose(panel));
    EXPECT_TRUE(standIn->calls.isEmpty());
    // The count includes the first ask above: one panel for the absent portal, one for widgetOnly.
    EXPECT_EQ(widgetAsked.size(), 2);
}

TEST_F(FileChooserPortalTest, OnePanelShowsAtATimeAndAskingAgainBringsItForward)
{
    // No portal answers: the app's own panel, held open.
    HeldPanels held;
    FileChooser files(*client, [&held](FilePanel panel) { return heldWidgetPanel(std::move(panel), &held); });
    QWindow front;
    front.show();
    front.requestActivate();
    // The export panel names no parent, so its expected owner depends on this window really being
    // active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));

    FilePanel exportFolder;
    exportFolder.mode = FilePanel::Mode::openFolder;
    exportFolder.title = u"export"_s;
    QCoro::Task<QList<QUrl>> first = files.choose(exportFolder);
    // Runs the event loop until the panel has opened and stopped at the gate; only then is there a
    // shown panel for the later asks to meet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.answer.isWaiting(); }, 10000));
    EXPECT_EQ(held.owners, QList<QWindow *>{&front}) << "a panel without a window belongs to the one in front";

    // Asked again from anywhere while it shows, whether through the portal or the app's own panel: a cancel at
    // once, without waiting for the shown one.
    std::vector<QCoro::Task<>> asks;
    const auto answeredAtOnce = [&](const FilePanel &panel) {
        // Shared with the tracking task, so an ask that is still pending when the lambda returns
        // has somewhere to write its outcome. One round of events is all it gets to finish.
        const auto outcome = std::make_shared<TaskOutcome>();
        asks.push_back(trackOutcome(files.choose(panel), outcome));
        QCoreApplication::processEvents();
        return outcome->done;
    };
    FilePanel images;
    images.title = u"images"_s;
    EXPECT_TRUE(answeredAtOnce(images));
    images.widgetOnly = true;
    EXPECT_TRUE(answeredAtOnce(images));
    EXPECT_EQ(held.asked, QStringList{u"export"_s}) << "a second panel opened over the first";
    // One for each refused ask: the plain one and the widgetOnly one.
    EXPECT_EQ(held.broughtForward, 2);

    held.answer.release();
    EXPECT_EQ(runTask(std::move(first)), QList<QUrl>{QUrl::fromLocalFile(u"/tmp/export"_s)});
    // Once it closed, the next ask shows its own.
    images.title = u"photos"_s;
    // The gate stays open after its release, so this panel answers without a second one.
    EXPECT_EQ(runTask(files.choose(images)), QList<QUrl>{QUrl::fromLocalFile(u"/tmp/photos"_s)});
    EXPECT_EQ(held.asked.last(), u"photos"_s);
}

// The window a panel belongs to may close while the portal is asked (a settings page, a popup): the app's own panel
// then opens on its own, not over a window that is gone.
TEST_F(FileChooserPortalTest, AWindowClosedWhileThePortalIsAskedLeavesThePanelOnItsOwn)
{
    HeldPanels held;
    FileChooser files(*client, [&held](FilePanel panel) { return heldWidgetPanel(std::move(panel), &held); });
    auto front = std::make_unique<QWindow>();
    front->show();
    front->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(front.get()));
    FilePanel panel;
    panel.title = u"export"_s;
    QCoro::Task<QList<QUrl>> choosing = files.choose(panel);
    // No events run between the ask and the reset below, so the window is sure to go while the
    // portal's answer is still pending.
    ASSERT_FALSE(held.answer.isWaiting()) << "the portal's answer comes later";
    front.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.answer.isWaiting(); }, 10000));
    EXPECT_EQ(held.owners, QList<QWindow *>{nullptr});
    held.answer.release();
    EXPECT_EQ(runTask(std::move(choosing)), QList<QUrl>{QUrl::fromLocalFile(u"/tmp/export"_s)});
}

TEST_F(FileChooserPortalTest, TheQmlRequestReportsTheChoiceOrTheCancel)
{
    offerPortal();
    FileChooser files = chooser();
    FileChooserRequest request;
    request.setChooser(&files);
    request.setProperty("mode", FileChooserRequest::OpenFolder);
    request.setProperty("title", u"Choose the folder of a git repository"_s);
    // Both spies listen before the first open, so no signal can be missed.
    QSignalSpy accepted(&request, &FileChooserRequest::accepted);
    QSignalSpy rejected(&request, &FileChooserRequest::rejected);
    standIn->uris = {u"file:///home/me/repo"_s};
    request.open();
    EXPECT_TRUE(request.isOpen());
    // Called before any events run, so the first request is still open.
    request.open();
    ASSERT_TRUE(accepted.wait(10000));
    EXPECT_FALSE(request.isOpen());
    EXPECT_EQ(accepted.first().first().value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile(u"/home/me/repo"_s)});
    EXPECT_EQ(standIn->calls.size(), 1) << "a second open while it shows does nothing";
    EXPECT_TRUE(standIn->calls.first().options.value(u"directory"_s).toBool());

    standIn->response = 1;
    request.open();
    ASSERT_TRUE(rejected.wait(10000));
    // Still the one from the first round: a cancel emits rejected alone.
    EXPECT_EQ(accepted.size(), 1);
}

} // namespace
} // namespace quorvel::test
