/*
 * Runs the delete confirmation end to end: a ChatsViewModel supplies the confirmation, a small QML
 * window shows its dialog, and simulated clicks and keys answer it. The delete itself goes to a
 * scripted deleter that records the id and then waits on a gate, so a test can look at the state
 * between the click and the answer. Each question starts with askToDelete, and the tests wait for
 * the dialog to open or close before going on. The outcome is read from the deleted signal, the
 * view model's error text and the label bound to it.
 */
#include "ChatsViewModel.h"
#include "EntryDeleteConfirmation.h"
#include "NoteViewHost.h"

#include "BackendServiceFixture.h"
#include "Gate.h"
#include "LogCapture.h"

#include "editing/EntryManualEditService.h"
#include "notes/InMemoryEntryDataStore.h"
#include "sharing/CollaborationService.h"
#include "support/UuidSource.h"
#include "EventWait.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The window needs chats as an initial property because it is declared required. Its label repeats
// the view model's error, which lets a test see that a failure reaches the screen after the dialog
// has gone.
const QByteArray confirmDeleteHost = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 520
    height: 360
    visible: true
    required property ChatsViewModel chats
    Label {
        objectName: "listError"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: chats.errorMessage
        color: "firebrick"
        wrapMode: Text.Wrap
    }
    ConfirmDelete { confirmation: chats.deleteConfirmation }
}
)";

// The deleter the confirmation calls: held until the test answers, then failing or succeeding.
struct HeldConfirmDeletes
{
    // The id is recorded before the first suspension, so asked already holds it while the delete
    // is pending. The coroutine awaits its own copy of the gate, which lets a test put a new Gate
    // in the member for the next call.
    QCoro::Task<> remove(QUuid entryId)
    {
        asked.append(entryId);
        Gate held = gate;
        co_await held;
        if (failure)
            std::rethrow_exception(failure);
    }

    QList<QUuid> asked;
    Gate gate;
    std::exception_ptr failure;
};

// An empty title leaves the optional unset instead of storing an empty string; that is the
// untitled case, where the question quotes the note's text.
JournalEntry confirmNote(const QString &title, const QString &text = u"Some words"_s)
{
    JournalEntry entry;
    entry.id = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000A1"_s);
    if (!title.isEmpty())
        entry.title = title;
    entry.rawContent = text;
    entry.sourceType = EntrySourceType::text;
    entry.processingStatus = ProcessingStatus::completed;
    return JournalEntry::make(entry);
}

class ConfirmDeleteTest : public ::testing::Test
{
protected:
    // The initial properties must be set before the host is loaded, and the view model must exist
    // before both. The confirmation pointer is borrowed from chats.
    void SetUp() override
    {
        chats = std::make_unique<ChatsViewModel>(ChatsViewModel::Collaborators{
            rig.service, &collaboration, &manualEdits, &rig.notifications, &rig.clock, &uuids,
            [this](QUuid entryId) { return deletes.remove(entryId); }});
        harness.engine().setInitialProperties({{u"chats"_s, QVariant::fromValue(static_cast<QObject *>(chats.get()))}});
        window = loadNoteViewHost(harness, folder, confirmDeleteHost);
        ASSERT_NE(window, nullptr);
        confirmation = chats->deleteConfirmation();
    }

    QQuickItem *item(const char *name) const { return findVisualItem(window, QString::fromUtf8(name)); }
    QObject *dialog() const { return harness.find(u"confirmDeleteDialog"_s); }
    bool dialogOpen() const { return dialog() && dialog()->property("opened").toBool(); }
    // Opening waits for "opened", which Qt Quick Controls sets only once the enter transition has
    // ended. Closing waits for "visible" to drop, since "opened" turns false while the exit
    // transition still runs. A dialog that cannot be found counts as closed.
    bool waitForDialog(bool open) const
    {
        return test::waitUntil(
            [&] { return open ? dialogOpen() : !(dialog() && dialog()->property("visible").toBool()); }, 10000);
    }

    // Clicks the item's centre in scene coordinates, so the press passes through the window's
    // normal event delivery. The assertion leaves only this helper; the calling test runs on.
    void click(const char *name)
    {
        QQuickItem *button = item(name);
        ASSERT_NE(button, nullptr) << name;
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }

    // Order matters here: the later members are built from rig and uuids, and the harness is
    // destroyed before chats, so the QML goes before the view model it is bound to.
    BackendServiceRig rig{u"anon-key-confirm"_s};
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store{rig.clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{store, rig.clock, uuids}};
    CollaborationService collaboration{rig.service};
    HeldConfirmDeletes deletes;
    std::unique_ptr<ChatsViewModel> chats;
    EntryDeleteConfirmation *confirmation = nullptr;
    QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
};

TEST_F(ConfirmDeleteTest, asksWithTheCurlyQuotedTitleInEitherDirection)
{
    const struct
    {
        const char *picture;
        JournalEntry entry;
        QString message;
    } cases[] = {
        {"confirm-delete-title", confirmNote(u"Quarterly planning"_s), u"“Quarterly planning” can't be recovered."_s},
        {"confirm-delete-arabic", confirmNote(u"خطة الربع القادم"_s), u"“خطة الربع القادم” can't be recovered."_s},
        {"confirm-delete-untitled", confirmNote(QString(), u"buy milk on the way home"_s),
         u"“Buy milk on the way home” can't be recovered."_s},
    };
    for (const auto &c : cases) {
        confirmation->askToDelete(c.entry);
        ASSERT_TRUE(waitForDialog(true)) << c.picture;
        EXPECT_EQ(dialog()->property("title").toString(), u"Delete this entry?"_s);
        EXPECT_EQ(confirmation->message(), c.message) << c.picture;
        // The shown text starts with a left-to-right mark. Without it an Arabic title, as the
        // first strong character, would turn the whole English sentence right to left.
        EXPECT_EQ(item("confirmDeleteMessage")->property("text").toString(), u"\u200E"_s + c.message) << c.picture;
        EXPECT_EQ(item("confirmDeleteCancel")->property("text").toString(), u"Cancel"_s);
        EXPECT_EQ(item("confirmDeleteDelete")->property("text").toString(), u"Delete"_s);
        EXPECT_FALSE(harness.saveGrab(QString::fromUtf8(c.picture)).isEmpty());
        click("confirmDeleteCancel");
        ASSERT_TRUE(waitForDialog(false)) << c.picture;
        EXPECT_FALSE(confirmation->pendingEntry()) << c.picture;
    }
    EXPECT_TRUE(deletes.asked.isEmpty()) << "cancelling deletes nothing";

    // Escape closes it the same way.
    confirmation->askToDelete(confirmNote(u"Quarterly planning"_s));
    ASSERT_TRUE(waitForDialog(true));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitForDialog(false));
    EXPECT_FALSE(confirmation->pendingEntry());
    EXPECT_TRUE(deletes.asked.isEmpty());
}

TEST_F(ConfirmDeleteTest, deleteClosesAtOnceAndTheListSaysWhenItFailed)
{
    QSignalSpy deleted(confirmation, &EntryDeleteConfirmation::deleted);
    const JournalEntry entry = confirmNote(u"Quarterly planning"_s);

    confirmation->askToDelete(entry);
    ASSERT_TRUE(waitForDialog(true));
    click("confirmDeleteDelete");
    ASSERT_TRUE(waitForDialog(false));
    EXPECT_EQ(deletes.asked, QList<QUuid>{entry.id});
    EXPECT_EQ(deleted.size(), 0) << "nothing is reported before the backend answered";
    deletes.gate.release();
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted.first().first().toUuid(), entry.id);
    EXPECT_EQ(chats->errorMessage(), std::nullopt);

    // A new gate holds the second delete as the first one was held.
    deletes.gate = Gate();
    deletes.failure = std::make_exception_ptr(std::runtime_error("The network connection was lost."));
    confirmation->askToDelete(entry);
    ASSERT_TRUE(waitForDialog(true));
    click("confirmDeleteDelete");
    ASSERT_TRUE(waitForDialog(false));
    // The capture starts before the release because the failure is logged while the release
    // resumes the delete. The exception's own words go to the log only; the reader gets the
    // general sentence.
    LogCapture log;
    deletes.gate.release();
    // The count is still the one from the successful delete, so a failed delete emits nothing.
    EXPECT_EQ(deleted.size(), 1);
    EXPECT_TRUE(log.contains(u"⚠️ [EntryListRow] delete failed: The network connection was lost."_s));
    EXPECT_EQ(chats->errorMessageText(), u"Couldn't delete entry: Try again in a moment."_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(item("listError")->property("text").toString(), chats->errorMessageText());
    EXPECT_FALSE(harness.saveGrab(u"confirm-delete-failed"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
