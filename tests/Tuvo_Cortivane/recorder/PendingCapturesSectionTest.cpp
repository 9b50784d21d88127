/*
 * Checks the list of captures not yet uploaded at three levels: the texts of a row, the model that
 * follows the queue, and the QML section worked with mouse clicks. Captures are put into the
 * fixture's store, and the queue publishes them to the model, whose rows the tests read by role or
 * find as items in a window. Actions go the other way, from the model to the queue, and are
 * checked by their effect on the rows. Uploads and dialogs finish later than the call that starts
 * them, so the tests wait for a state before going on.
 */
#include "CaptureUploadQueueFixture.h"
#include "PendingCaptureRowText.h"
#include "PendingCapturesModel.h"

#include "../notes/NoteViewHost.h"
#include "EventWait.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Fixes what the text tests don't vary: 65 s long, made on 18 December at 9:05 UTC, with a new id
// each time. An empty owner stands for a capture that belongs to no known user.
PendingCapture pendingRowCapture(PendingCapture::Kind kind, PendingCapture::Origin origin, PendingCapture::Status status,
                                 std::optional<QUuid> owner)
{
    return PendingCapture(QUuid::createUuid(), kind, QString(), 65, QDateTime(QDate(2026, 12, 18), QTime(9, 5), Qt::UTC),
                          std::nullopt, std::nullopt, QString(), std::nullopt, std::nullopt, origin, status, owner);
}

TEST(PendingCaptureRowTextTest, titlesDurationsDatesAndStatusLines)
{
    using Kind = PendingCapture::Kind;
    using Origin = PendingCapture::Origin;
    // Any fixed id will do; the texts depend on whether there is an owner, not on which one.
    const QUuid owner = QUuid::fromString(u"AAAAAAAA-1111-4000-8000-00000000000A"_s);
    EXPECT_EQ(PendingCaptureRowText::title(pendingRowCapture(Kind::voiceNote, Origin::recovered, {}, owner)), u"Recovered voice note"_s);
    EXPECT_EQ(PendingCaptureRowText::title(pendingRowCapture(Kind::meeting, Origin::recovered, {}, owner)), u"Recovered meeting"_s);
    EXPECT_EQ(PendingCaptureRowText::title(pendingRowCapture(Kind::voiceNote, Origin::uploadFailed, {}, owner)),
              u"Voice note not uploaded yet"_s);
    EXPECT_EQ(PendingCaptureRowText::title(pendingRowCapture(Kind::meeting, Origin::uploadFailed, {}, owner)),
              u"Meeting not uploaded yet"_s);

    // Fractions are cut off, not rounded, so 59.9 gives 0:59. Hours appear from 3600 s on: 3725 =
    // 3600 + 2 * 60 + 5 gives 1:02:05. Negative and not-a-number lengths become 0:00.
    const struct
    {
        double seconds;
        QString text;
    } durations[] = {{65, u"1:05"_s}, {59.9, u"0:59"_s}, {3600, u"1:00:00"_s}, {3725, u"1:02:05"_s},
                     {-3, u"0:00"_s}, {std::numeric_limits<double>::quiet_NaN(), u"0:00"_s}};
    for (const auto &d : durations)
        EXPECT_EQ(PendingCaptureRowText::durationText(d.seconds), d.text) << d.seconds;

    ManualClock clock;
    // Now is 15:00 on the day of the capture, so the same morning is today and one day less is
    // yesterday. Thirty days less is 18 November, which is shown as a date. Locale and time zone
    // are passed in, so the settings of the machine don't change the result.
    clock.setWallTime(QDateTime(QDate(2026, 12, 18), QTime(15, 0), Qt::UTC));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime morning(QDate(2026, 12, 18), QTime(9, 5), Qt::UTC);
    EXPECT_EQ(PendingCaptureRowText::dateText(morning, clock, english, u"UTC"_s), u"Today, 9:05 AM"_s);
    EXPECT_EQ(PendingCaptureRowText::dateText(morning.addDays(-1), clock, english, u"UTC"_s), u"Yesterday, 9:05 AM"_s);
    EXPECT_EQ(PendingCaptureRowText::dateText(morning.addDays(-30), clock, english, u"UTC"_s), u"Nov 18, 9:05 AM"_s);

    // Builds a waiting capture that differs only in its owner, its last error and whether that
    // error was one of connectivity, the three values the waiting texts are checked against.
    auto waiting = [&](std::optional<QUuid> who, std::optional<QString> error, std::optional<bool> connectivity) {
        PendingCapture capture = pendingRowCapture(Kind::voiceNote, Origin::uploadFailed, PendingCapture::Status::waiting(), who);
        capture.lastError = error;
        capture.lastErrorIsConnectivity = connectivity;
        return capture;
    };
    using Tone = PendingCaptureRowText::Tone;
    // The cases show which fact wins: a running upload first, then the status, then a missing
    // owner, and last the kind of error. Only a connectivity flag of false gives "Retrying soon";
    // true and not recorded both read "Retrying when online".
    const struct
    {
        const char *name;
        PendingCapture capture;
        bool uploading;
        PendingCaptureRowText::StatusLine line;
        QString button;
    } lines[] = {
        {"uploading wins", waiting(owner, u"offline"_s, true), true, {u"Uploading…"_s, Tone::brand}, u"Retry"_s},
        {"recovered after a quit",
         pendingRowCapture(Kind::meeting, Origin::recovered, PendingCapture::Status::awaitingConfirmation(), owner), false,
         {u"Recovered after the app quit."_s, Tone::secondary}, u"Upload"_s},
        {"damaged record", pendingRowCapture(Kind::voiceNote, Origin::recovered,
                                             PendingCapture::Status::unrecoverable(u"The details are damaged."_s), std::nullopt),
         false, {u"Can't be recovered."_s, Tone::warning}, QString()},
        {"no owner, whatever the error", waiting(std::nullopt, u"server"_s, false), false,
         {u"Saved on this computer. Tap Retry to upload."_s, Tone::secondary}, u"Retry"_s},
        {"a server error", waiting(owner, u"500"_s, false), false, {u"Saved on this computer. Retrying soon."_s, Tone::secondary}, u"Retry"_s},
        {"not connected", waiting(owner, u"-1009"_s, true), false,
         {u"Saved on this computer. Retrying when online."_s, Tone::secondary}, u"Retry"_s},
        {"no error yet", waiting(owner, std::nullopt, std::nullopt), false,
         {u"Saved on this computer. Retrying when online."_s, Tone::secondary}, u"Retry"_s},
        {"connectivity not recorded", waiting(owner, u"?"_s, std::nullopt), false,
         {u"Saved on this computer. Retrying when online."_s, Tone::secondary}, u"Retry"_s},
    };
    for (const auto &l : lines) {
        EXPECT_EQ(PendingCaptureRowText::statusLine(l.capture, l.uploading), l.line) << l.name;
        // The button depends on the capture alone, so it keeps its title during an upload. An
        // empty title means that no upload is offered.
        EXPECT_EQ(PendingCaptureRowText::uploadButtonTitle(l.capture), l.button) << l.name;
    }
}

// A minimal window around the section. Its captures property is required, so it must be given a
// value when the window is created.
const QByteArray pendingSectionHost = R"(
import TuvoCortivane
import TuvoCortivane.Recorder
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: win
    width: 480
    height: 360
    visible: true
    required property PendingCapturesModel captures
    PendingCapturesSection {
        x: 0; y: 8
        width: 480
        captures: win.captures
    }
}
)";

class PendingCapturesSectionTest : public CaptureUploadQueueTest
{
protected:
    // Records the path instead of opening a file manager, so a test can check what would have been
    // shown.
    void customize(CaptureUploadQueue::Collaborators &collaborators) override
    {
        collaborators.revealFile = [this](QString path) { revealed.append(path); };
    }

    // Stores the capture as tried once and failed for want of a connection. A waiting capture then
    // reads "Retrying when online"; one that awaits confirmation keeps its own text.
    PendingCapture addShown(PendingCapture capture)
    {
        capture.attempts = 1;
        capture.lastError = u"The request timed out."_s;
        capture.lastErrorIsConnectivity = true;
        return addDirectly(capture);
    }

    QStringList revealed;
};

TEST_F(PendingCapturesSectionTest, rowsFollowTheQueueAndActOnIt)
{
    PendingCapturesModel model(*queue, clock);
    // Checks the model's signals and indexes at every change and aborts the run on the first
    // inconsistency, so it has to be attached before rows are added.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.count(), 0);

    const PendingCapture voice = addShown(makeVoiceCapture(120));
    PendingCapture recovered = makeMeetingCapture(60);
    recovered.origin = PendingCapture::Origin::recovered;
    recovered.status = PendingCapture::Status::awaitingConfirmation();
    recovered = addShown(recovered);
    QDir().mkpath(store->directory());
    // A record that can't be parsed, stored under a known id. The file name is then the only place
    // the id can be read from, and the row is later removed by it.
    QFile damaged(store->recordPath(QUuid::fromString(u"DDDDDDDD-0000-4000-8000-00000000000D"_s)));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ not json");
    damaged.close();
    // The file was written behind the store's back: reload makes the store read it, and publish
    // passes the new list on to the model.
    store->reload();
    queue->publish(store->all());
    ASSERT_EQ(model.count(), 3);

    const auto row = [&](int i, PendingCapturesModel::Role role) { return model.data(model.index(i), role); };
    QStringList titles;
    for (int i = 0; i < model.count(); ++i)
        titles.append(row(i, PendingCapturesModel::TitleRole).toString());
    EXPECT_TRUE(titles.contains(u"Voice note not uploaded yet"_s));
    EXPECT_TRUE(titles.contains(u"Recovered meeting"_s));
    // Rows are found by title because the test makes no assumption about their order. The damaged
    // record appears as a recovered voice note.
    const int damagedRow = int(titles.indexOf(u"Recovered voice note"_s));
    ASSERT_GE(damagedRow, 0);
    EXPECT_EQ(row(damagedRow, PendingCapturesModel::StatusRole).toString(), u"Can't be recovered."_s);
    EXPECT_EQ(row(damagedRow, PendingCapturesModel::UploadTitleRole).toString(), QString()) << "only Show in Folder and Delete";

    model.showInFolder(upperText(voice.id));
    // The audio file is revealed, not the record that describes it.
    EXPECT_EQ(revealed, QStringList{store->audioPath(voice)});
    model.remove(u"DDDDDDDD-0000-4000-8000-00000000000D"_s);
    // Lets work queued by the removal run before the rows are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(model.count(), 2);
    for (int i = 0; i < model.count(); ++i)
        EXPECT_NE(row(i, PendingCapturesModel::CaptureIdRole).toString(), u"DDDDDDDD-0000-4000-8000-00000000000D"_s);

    // The recovered meeting is confirmed (not retried); while it uploads its row says so.
    const int recoveredRow = row(0, PendingCapturesModel::TitleRole).toString() == u"Recovered meeting"_s ? 0 : 1;
    EXPECT_EQ(row(recoveredRow, PendingCapturesModel::UploadTitleRole).toString(), u"Upload"_s);
    model.upload(upperText(recovered.id));
    // The upload starts from the event loop, not within the call, so the row can't be checked
    // before the queue names an active capture.
    ASSERT_TRUE(test::waitUntil([this] { return queue->activeId().has_value(); }, 10000));
    bool someoneUploads = false;
    // The flag and the text must agree in the same row; either one alone is not enough.
    for (int i = 0; i < model.count(); ++i)
        someoneUploads |= row(i, PendingCapturesModel::IsUploadingRole).toBool()
                          && row(i, PendingCapturesModel::StatusRole).toString() == u"Uploading…"_s;
    EXPECT_TRUE(someoneUploads);
    waitUntilIdle();
    // Whatever the upload left in the queue, the model must show the same number of rows.
    EXPECT_EQ(model.count(), int(queue->items().size()));
}

TEST_F(PendingCapturesSectionTest, theSectionAndItsDeleteQuestion)
{
    PendingCapture meeting = makeMeetingCapture(60);
    meeting.durationSeconds = 3725;
    const PendingCapture voice = addShown(makeVoiceCapture(120));
    addShown(meeting);
    queue->publish(store->all());
    // Declared before the harness, so it is destroyed after the QML engine that holds a pointer to
    // it.
    PendingCapturesModel model(*queue, clock);
    ASSERT_EQ(model.count(), 2);

    QmlHarness harness;
    QTemporaryDir folder;
    // Must come before the host is loaded, since a required property without a value makes the
    // creation fail. The model is passed as a plain QObject pointer, which QML converts to the
    // declared type.
    harness.engine().setInitialProperties({{u"captures"_s, QVariant::fromValue(static_cast<QObject *>(&model))}});
    QQuickWindow *window = loadNoteViewHost(harness, folder, pendingSectionHost);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    EXPECT_NE(findVisualItem(window, u"pendingInsetDivider"_s), nullptr);
    EXPECT_NE(findVisualItem(window, u"pendingLastDivider"_s), nullptr);
    QQuickItem *first = findVisualItem(window, u"pendingRow0"_s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(findVisualItem(first, u"pendingStatus"_s)->property("text").toString(),
              u"Saved on this computer. Retrying when online."_s);
    EXPECT_FALSE(harness.saveGrab(u"pending-captures"_s).isEmpty());

    // Cancel leaves the capture; Delete removes it.
    QQuickItem *trash = findVisualItem(first, u"pendingDelete"_s);
    // The click is sent to the window, so the point inside the button is first mapped to scene
    // coordinates.
    QTest::mouseClick(window, Qt::LeftButton, {}, trash->mapToScene(QPointF(11, 10)).toPoint());
    QObject *dialog = nullptr;
    // The dialog is looked up again on each turn, as it may not exist right after the click. The
    // opened property turns true only when the opening transition is over, so later clicks don't
    // land on a moving button.
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = first->findChild<QObject *>(u"pendingDeleteDialog"_s);
        return dialog && dialog->property("opened").toBool();
    }, 10000));
    auto *title = qobject_cast<QQuickItem *>(dialog->property("contentItem").value<QObject *>());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), u"Delete this recording? It hasn't been uploaded, so it can't be recovered."_s);
    EXPECT_FALSE(harness.saveGrab(u"pending-captures-delete"_s).isEmpty());
    QQuickItem *cancel = qobject_cast<QQuickItem *>(dialog->findChild<QObject *>(u"pendingDeleteCancel"_s));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
    // Waits until the dialog is really gone. A click sent while it is still closing could be
    // caught by it and not reach the row.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }, 10000));
    EXPECT_EQ(model.count(), 2);
    // The row's own flag must fall back as well, so that the next click on the button can ask
    // again.
    EXPECT_FALSE(first->property("confirmingDelete").toBool());

    // The same dialog object is used a second time; cancelling hides it and the pointer found
    // above stays in use.
    QTest::mouseClick(window, Qt::LeftButton, {}, trash->mapToScene(QPointF(11, 10)).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }, 10000));
    QQuickItem *confirm = qobject_cast<QQuickItem *>(dialog->findChild<QObject *>(u"pendingDeleteConfirm"_s));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
    // The row goes only after the deletion has travelled through the queue to the model, so the
    // count is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return model.count() == 1; }, 10000));
    EXPECT_FALSE(record(voice.id).has_value() && itemIds().contains(voice.id));
}

} // namespace
} // namespace quorvel::test
