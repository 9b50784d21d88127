/*
 * Drives the transcription test block in a real QML window against a scripted backend. The window
 * shows the state of a controls object, picks in the boxes go through that object to the backend,
 * and the replies come back into the texts and the enabled state. The one test walks through
 * hidden, shown, saving, refused, failed and narrow in that order, and each stage starts from the
 * state the last one left. Replies are scripted before the step that asks for them.
 */
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"

#include "ai/TranscriptionTestControls.h"
#include "support/UuidSource.h"
#include "EventWait.h"

#include <QtTest/QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QByteArray settingsPath = "/rest/v1/transcription_test_settings";

// One settings row. The GET reply wraps it in an array, while the PATCH reply is the bare row.
nlohmann::ordered_json testRow(const std::string &dictation, const std::string &voice)
{
    return {{"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"}, {"dictation_model", dictation}, {"voice_note_model", voice}};
}

class TranscriptionTestControlsViewTest : public SignedInGatewayTest
{
protected:
    // The block in a window of settings-page width, over this test's state.
    QQuickWindow *load()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        QQuickWindow *window = harness.loadInline(R"(
            import QtQuick
            import QtQuick.Controls
            import TuvoCortivane
            import TuvoCortivane.Ai
            ApplicationWindow {
                width: 460; height: 300; visible: true
                TranscriptionTestControls { objectName: "block"; x: 10; width: 440 }
            }
        )");
        // The window may not be there when loadInline() returns, so this waits up to five seconds
        // for a root object and adopts it.
        if (!window && test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        // The controls can only be handed over once the block exists. With no window this is
        // skipped and the caller gets null, which it must check.
        if (window)
            harness.find(u"block"_s)->setProperty("controls", QVariant::fromValue<QObject *>(&controls));
        return window;
    }

    QString textOf(const QString &name) const { return harness.find(name)->property("text").toString(); }
    bool shows(const QString &name) const { return harness.findItem(name)->isVisible(); }

    SequentialUuidSource uuids;
    TranscriptionTestControls controls{service, TranscriptionTestControls::ScenePhase::active, uuids};
    // Declared after the controls so that it is destroyed first, and the QML never outlives the
    // object it is bound to.
    QmlHarness harness;
};

TEST_F(TranscriptionTestControlsViewTest, HiddenShownSavingAndFailed)
{
    QQuickWindow *window = load();
    ASSERT_NE(window, nullptr);
    QQuickItem *block = harness.findItem(u"block"_s);
    EXPECT_FALSE(block->isVisible()) << "signed out: nothing at all";
    // Being invisible is not enough: the height must also be zero, or the page would keep a gap.
    EXPECT_EQ(block->implicitHeight(), 0);
    harness.saveGrab(u"transcription-test-hidden"_s);

    signIn();
    backend.on("GET", settingsPath, ScriptedReply::json(200, nlohmann::ordered_json::array({testRow("current", "gpt-transcribe")})));
    // Starts the load, so the sign-in and the scripted row have to come first.
    controls.appear();
    ASSERT_TRUE(test::waitUntil([&] { return block->isVisible(); }, 5000));
    EXPECT_EQ(textOf(u"transcriptionTestTitle"_s), u"Transcription test"_s);
    EXPECT_EQ(harness.find(u"dictationPickerBox"_s)->property("currentText").toString(), u"Current model"_s);
    EXPECT_EQ(harness.find(u"voiceNotePickerBox"_s)->property("currentText").toString(), u"GPT Transcribe"_s);
    // The notice belongs to the stored voice note model. It shows for GPT Transcribe and is gone
    // once Soniox v5 is saved.
    EXPECT_TRUE(shows(u"largeVoiceNoteNotice"_s));
    EXPECT_FALSE(shows(u"transcriptionTestError"_s));
    EXPECT_FALSE(shows(u"transcriptionTestProgress"_s));
    EXPECT_TRUE(harness.findItem(u"transcriptionTestBlock"_s)->isEnabled());
    harness.saveGrab(u"transcription-test-shown"_s);

    // Picking "Soniox v5" for voice notes saves that one column; the block is disabled meanwhile.
    backend.on("PATCH", settingsPath, ScriptedReply::json(200, testRow("current", "soniox")));
    QObject *voiceBox = harness.find(u"voiceNotePickerBox"_s);
    // Emits the box's own signal as a pick would. Saving must be on as soon as this returns, so
    // the checks that follow do not wait.
    QMetaObject::invokeMethod(voiceBox, "activated", Q_ARG(int, 2));
    EXPECT_TRUE(controls.saving());
    EXPECT_FALSE(harness.findItem(u"transcriptionTestBlock"_s)->isEnabled());
    EXPECT_TRUE(shows(u"transcriptionTestProgress"_s));
    EXPECT_EQ(voiceBox->property("currentText").toString(), u"GPT Transcribe"_s) << "the stored choice until the save returns";
    harness.saveGrab(u"transcription-test-saving"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !controls.saving(); }, 5000));
    // The body is compared as a whole, so sending the dictation model along would fail here.
    EXPECT_EQ(backend.requestsTo("PATCH", settingsPath).last().json(), (nlohmann::ordered_json{{"voice_note_model", "soniox"}}));
    EXPECT_EQ(voiceBox->property("currentText").toString(), u"Soniox v5"_s);
    EXPECT_FALSE(shows(u"largeVoiceNoteNotice"_s));

    // "Soniox v5" is listed for dictation but not offered.
    QObject *dictationBox = harness.find(u"dictationPickerBox"_s);
    QObject *popup = dictationBox->property("popup").value<QObject *>();
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "open");
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }, 2000));
    QList<QQuickItem *> options;
    // The options sit somewhere below the popup's content item, so the whole item tree is walked
    // from there with a list of items still to visit.
    QList<QQuickItem *> pending{popup->property("contentItem").value<QQuickItem *>()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (!item)
            continue;
        if (item->inherits("QQuickItemDelegate") && item->isVisible())
            options.append(item);
        pending.append(item->childItems());
    }
    ASSERT_EQ(options.size(), 3);
    // The walk takes items from the end of the list and so finds them out of order. Sorting by
    // height on screen makes the index match the option, with 2 as the last one.
    std::sort(options.begin(), options.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    EXPECT_EQ(options[2]->property("text").toString(), u"Soniox v5"_s);
    EXPECT_FALSE(options[2]->isEnabled());
    EXPECT_TRUE(options[1]->isEnabled());
    harness.saveGrab(u"transcription-test-dictation-menu"_s);
    QMetaObject::invokeMethod(popup, "close");
    EXPECT_FALSE(controls.isOfferedForDictation(2));
    // Emitting the signal goes around the disabled entry, so this checks that the controls refuse
    // the choice themselves and start no save.
    QMetaObject::invokeMethod(harness.find(u"dictationPickerBox"_s), "activated", Q_ARG(int, 2));
    EXPECT_FALSE(controls.saving());

    backend.on("PATCH", settingsPath, ScriptedReply::json(500, {{"message", "down"}}));
    // Option 1 is offered, so this save does go out and meets the scripted 500.
    QMetaObject::invokeMethod(harness.find(u"dictationPickerBox"_s), "activated", Q_ARG(int, 1));
    ASSERT_TRUE(test::waitUntil([&] { return !controls.saving(); }, 5000));
    EXPECT_TRUE(shows(u"transcriptionTestError"_s));
    EXPECT_EQ(textOf(u"transcriptionTestError"_s),
              u"Couldn’t save the model. Your previous choice is still active. Try again."_s);
    // The failed save leaves the box on the stored model, as the message promises.
    EXPECT_EQ(harness.find(u"dictationPickerBox"_s)->property("currentText").toString(), u"Current model"_s);
    harness.saveGrab(u"transcription-test-error"_s);

    // A narrow settings column: the captions wrap and the pickers shrink, nothing runs past the edge.
    block->setWidth(300);
    window->resize(320, 340);
    // Lets the new sizes work through the layout before anything is measured.
    QCoreApplication::processEvents();
    QQuickItem *voicePicker = harness.findItem(u"voiceNotePickerBox"_s);
    // The picker's right edge is mapped into the block's coordinates, where the block ends at 300.
    // The extra half pixel allows for fractional layout positions.
    EXPECT_LE(voicePicker->mapToItem(block, QPointF(voicePicker->width(), 0)).x(), 300.5);
    EXPECT_GT(harness.findItem(u"transcriptionTestError"_s)->height(), 20) << "the message wraps";
    harness.saveGrab(u"transcription-test-narrow"_s);
}

} // namespace
} // namespace quorvel::test
