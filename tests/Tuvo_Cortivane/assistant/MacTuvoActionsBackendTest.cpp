/*
 * Runs the app-side backend adapter over a real service whose own backend is a recording double,
 * so a call passes adapter, service and recorder before it returns. The tests script the
 * recorder's rows or reply, run each task to its end, then compare what was logged with what came
 * back. Notifications sent through the shared center are collected beside that, which shows the
 * calls that announce a note and those that stay silent.
 */
#include "MacTuvoActionsBackend.h"

#include "assistant/TuvoActionsService.h"
#include "assistant/TuvoActionsSignal.h"
#include "support/NotificationCenter.h"

#include "RecordingTuvoActionsBackend.h"
#include "TaskErrors.h"
#include "TaskRunner.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QUuid someNote = QUuid::fromString(u"3A6F0C2E-1B7D-4C8E-9F01-23456789ABCD"_s);
const QUuid someAction = QUuid::fromString(u"7C1E2F40-5A8B-4C3D-9E2F-1A2B3C4D5E6F"_s);
const QUuid someTask = QUuid::fromString(u"D2E3F405-1627-4839-8A4B-5C6D7E8F9012"_s);

// Members are built in declaration order, and that order is needed: the service takes the recorder
// and the center, the adapter takes the service, and `app` binds to the adapter.
class MacTuvoActionsBackendTest : public ::testing::Test
{
protected:
    MacTuvoActionsBackendTest()
    {
        center.addObserver(tuvoActionsChanged, &context, [this](const Notification &note) {
            // A notification without the entry id would append a null QUuid, so comparing the
            // whole list also catches a call that announces without naming a note.
            announced.append(note.userInfo.value(TuvoActionsSignal::entryIdKey).value<QUuid>());
        });
    }

    std::shared_ptr<RecordingTuvoActionsBackend> recording = std::make_shared<RecordingTuvoActionsBackend>();
    NotificationCenter center;
    QObject context;
    QList<QUuid> announced;
    TuvoActionsService service{recording, center};
    TuvoActionsServiceBackend adapter{service};
    MacTuvoActionsBackend &app = adapter;
};

TEST_F(MacTuvoActionsBackendTest, HandsEveryRequirementToTheService)
{
    TuvoAction done;
    done.id = someAction;
    done.entryId = someNote;
    done.kind = TuvoActionKind::taskComplete;
    done.status = TuvoActionStatus::done;
    recording->actions = {done};

    EXPECT_EQ(runTask(app.fetchActions(someNote)), QList<TuvoAction>{done});
    // The 5 ms are there to show that the instant keeps its milliseconds on the way down: the log
    // must read 00:00:00.005Z.
    const QDateTime since(QDate(2026, 3, 4), QTime(0, 0, 0, 5), Qt::UTC);
    EXPECT_EQ(runTask(app.fetchCompletedTaskActions(since)), QList<TuvoAction>{done});
    EXPECT_EQ(recording->reads, (QStringList{u"actions 3a6f0c2e-1b7d-4c8e-9f01-23456789abcd"_s,
                                            u"completed since 2026-03-04T00:00:00.005Z"_s}));

    // The order matters, since the recorded requests are compared as one ordered list.
    runTask(app.approve(someAction));
    runTask(app.approveAll(someNote));
    runTask(app.skip(someAction));
    EXPECT_EQ(runTask(app.undo(someAction)), UndoOutcome::undone);
    runTask(app.markTaskDone(someTask));
    runTask(app.snoozeTask(someTask, 45));
    EXPECT_TRUE(runTask(app.fetchEnabled()));
    runTask(app.setEnabled(false));
    runTask(app.markHandoffReviewed(someNote));
    EXPECT_EQ(recording->requests,
              (QList<TuvoActionRequest>{TuvoActionRequest::approve(someAction), TuvoActionRequest::approveAll(someNote),
                                        TuvoActionRequest::skip(someAction), TuvoActionRequest::undo(someAction),
                                        TuvoActionRequest::taskDone(someTask), TuvoActionRequest::taskSnooze(someTask, 45),
                                        TuvoActionRequest::settingsGet(), TuvoActionRequest::settingsSet(false),
                                        TuvoActionRequest::handoffReviewed(someNote)}));
    EXPECT_EQ(announced, (QList<QUuid>{someNote, someNote})) << "approve all and hand-off reviewed name their note";
}

TEST_F(MacTuvoActionsBackendTest, PassesOutcomesAndRefusalsThrough)
{
    // The reply stays in force until replaced. A refusal with code "changed" has to arrive as an
    // undo outcome, not as an exception.
    recording->reply = {409, R"({"ok":false,"code":"changed"})"};
    EXPECT_EQ(runTask(app.undo(someAction)), UndoOutcome::changed);
    recording->reply = {200, R"({"ok":true,"enabled":false})"};
    EXPECT_FALSE(runTask(app.fetchEnabled()));
    // The body is HTML, so the `disabled` kind has to come out without any JSON code to read.
    recording->reply = {503, "<html><body>503 Service Temporarily Unavailable</body></html>"};
    const std::optional<TuvoActionsError> paused = errorOf<TuvoActionsError>(app.approve(someAction));
    // ASSERT ends the test here if nothing was thrown, before the empty optional is dereferenced.
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->kind(), TuvoActionsErrorKind::disabled);
    EXPECT_TRUE(announced.isEmpty());
}

} // namespace
} // namespace quorvel::test
