#pragma once

#include "ReadyTask.h"
#include "SignedInGatewayFixture.h"
#include "../capture/StandInCaptureCoordinator.h"

#include "CompanionAttachmentsModel.h"
#include "MeetingCompanionPanelController.h"
#include "MeetingCompanionPanelState.h"
#include "MeetingCompanionSession.h"

#include "gateway/RecordingsBucket.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace quorvel::test {


inline const QUuid panelEntryId = QUuid::fromString(QStringLiteral("E1E2E3E4-0000-4000-8000-0000000000F1"));

inline QUuid panelStorageId(int n)
{
    return QUuid::fromString(QStringLiteral("B0B0C0D0-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// The panel's state over a real companion session whose uploads go to the backend double.
class CompanionSessionTest : public SignedInGatewayTest
{
protected:
    CompanionSessionTest()
    {
        signIn();
        backend.on("DELETE", "/storage/v1/object/journal-recordings", ScriptedReply::json(200, nlohmann::ordered_json::array()));
        coordinator.isMeeting = true;
        coordinator.phase = StandInCaptureCoordinator::Phase::recording;
        state = makeState();
    }

    std::unique_ptr<MeetingCompanionPanelState> makeState()
    {
        MeetingCompanionPanelState::Setup setup;
        setup.coordinator = &coordinator;
        setup.session = session.get();
        setup.clock = &clock;
        setup.readClipboardText = [this] { return test::readyText(clipboard); };
        return std::make_unique<MeetingCompanionPanelState>(std::move(setup));
    }

    // The companion window over this session's coordinator, on a 1440×900 screen with a 25 px panel.
    MeetingCompanionPanelController::Setup panelSetup(QQmlEngine &engine, DictationCoordinator &dictation, Preferences &preferences)
    {
        MeetingCompanionPanelController::Setup setup;
        setup.engine = &engine;
        setup.coordinator = &coordinator;
        setup.dictation = &dictation;
        setup.preferences = &preferences;
        setup.clock = &clock;
        setup.arguments = {QStringLiteral("tuvo-cortivane")};
        setup.displays = [] {
            return CompanionPanelGeometry::Displays{{{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}, 0};
        };
        setup.readClipboardText = [] { return test::readyText({}); };
        return setup;
    }

    QByteArray stored(const char *folderName, int n, const char *extension) const
    {
        return lowerId + '/' + folderName + '/' + lowerText(panelEntryId).toLatin1() + '-'
               + lowerText(panelStorageId(n)).toLatin1() + '.' + extension;
    }
    void store(const QByteArray &path)
    {
        backend.on("POST", "/storage/v1/object/journal-recordings/" + path,
                   ScriptedReply::json(200, nlohmann::ordered_json{{"Key", "journal-recordings/" + path.toStdString()}}));
    }
    QUrl writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }
    void waitForSettled(qsizetype rows)
    {
        ASSERT_TRUE(test::waitUntil([&] { return model().rowCount() == rows && session->uploadsInFlight() == 0; }, 10000));
    }
    void waitForError(const QString &text)
    {
        ASSERT_TRUE(test::waitUntil([&] { return state->lastActionError() == text; }, 10000)) << state->lastActionError().toStdString();
    }
    CompanionAttachmentsModel &model() const { return *state->attachments(); }
    QVariant cell(int row, CompanionAttachmentsModel::Role role) const { return model().data(model().index(row), role); }

    QTemporaryDir folder;
    SequentialUuidSource sessionIds{{panelEntryId}};
    SequentialUuidSource storageIds{{panelStorageId(1), panelStorageId(2), panelStorageId(3), panelStorageId(4),
                                     panelStorageId(5), panelStorageId(6)}};
    RecordingsBucket bucket{service, storageIds};
    std::unique_ptr<MeetingCompanionSession> session = std::make_unique<MeetingCompanionSession>(bucket, clock, sessionIds);
    StandInCaptureCoordinator coordinator;
    QString clipboard;
    std::unique_ptr<MeetingCompanionPanelState> state;
};

} // namespace quorvel::test
