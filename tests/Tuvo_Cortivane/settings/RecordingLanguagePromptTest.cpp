/*
 * Tests the sheet that asks for the dictation language, at two levels: some tests drive
 * RecordingLanguagePromptState alone, others load the QML sheet over it and press its keys and
 * buttons. The state reads the profile through two lambdas and writes it through two coroutines,
 * and the fixture's fields decide what those return and record what they were sent. A save runs in
 * a fixed order: the asked flag goes into the preferences, then the primary language is written,
 * then the others if there are any. A refused primary write leaves the sheet open for another try.
 */
#include "EventWait.h"
#include "Gate.h"
#include "QmlHarness.h"

#include "shell/FirstRunPromptKeys.h"
#include "preferences/InMemoryPreferences.h"
#include "settings/recording/RecordingLanguagePromptState.h"
#include "support/QuorvelError.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The sheet over a stand-in profile whose writes are recorded, optionally held and optionally refused.
struct LanguagePromptFixture
{
    InMemoryPreferences defaults;
    std::optional<QString> profilePrimary;
    QStringList profileOthers;
    QList<std::optional<QString>> primaries;
    QList<ListEdit<QString>> others;
    bool refuse = false;
    // Engaged, it keeps writePrimary suspended after the call is recorded, so a test can look at
    // the state while a save is under way. Empty, the write goes straight through.
    std::optional<Gate> hold;
    bool flagWhenWritten = false;

    // Declared after the fields its lambdas read and write, so they exist before the state can
    // call back and outlive it when the fixture is destroyed. The lambdas capture this, which ties
    // the state to the fixture's address: the fixture must not be copied or moved.
    RecordingLanguagePromptState state{{defaults, [this] { return profilePrimary; }, [this] { return profileOthers; },
                                        [this](std::optional<QString> code) { return writePrimary(code); },
                                        [this](ListEdit<QString> edit) { return writeOthers(edit); }}};

    // The flag is read before anything can suspend or throw, so it tells what the preferences held
    // when the write began. The code is recorded even for a write that is then refused, which is
    // how a retry shows up as a second entry in primaries.
    QCoro::Task<> writePrimary(std::optional<QString> code)
    {
        flagWhenWritten = defaults.boolValue(FirstRunPromptKeys::recordingLanguageAsked).value_or(false);
        primaries.append(code);
        if (hold)
            co_await *hold;
        if (refuse)
            throw QuorvelError(u"refused"_s);
    }
    QCoro::Task<> writeOthers(ListEdit<QString> edit)
    {
        others.append(edit);
        co_return;
    }

    // Declared after state, so the window that shows it is torn down first.
    QmlHarness harness;
    QObject *sheet = nullptr;

    // Loads the sheet in a real window, hands it the state and waits until it reports itself
    // opened; false when a step fails, so callers assert on it. promptState has to be set before
    // open is invoked, since the sheet has no state until then.
    bool open()
    {
        harness.engine().addImportPath(u"qrc:/"_s);
        harness.loadInline("import TuvoCortivane\nimport TuvoCortivane.Settings\nimport TuvoCortivane.Appearance\nimport QtQuick\n"
                           "Window { width: 600; height: 520; visible: true;"
                           " color: Palette.window; property alias sheet: languageSheet;"
                           " RecordingLanguagePrompt { id: languageSheet } }");
        if (!harness.window() && waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }))
            harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
        if (!harness.window() || !QTest::qWaitForWindowExposed(harness.window()))
            return false;
        sheet = harness.window()->property("sheet").value<QObject *>();
        if (!sheet)
            return false;
        sheet->setProperty("promptState", QVariant::fromValue<QObject *>(&state));
        QMetaObject::invokeMethod(sheet, "open");
        return waitUntil([&] { return sheet->property("opened").toBool(); });
    }
    QString text(const QString &name) const
    {
        QQuickItem *item = harness.findItem(name);
        return item ? item->property("text").toString() : u"<missing>"_s;
    }
};

TEST(RecordingLanguagePromptTest, TheOthersFollowTheOptionsOrderAndNeverHoldThePrimary)
{
    LanguagePromptFixture f;
    struct Case
    {
        QStringList switchedOn;
        QString primary;
        QString title;
        QStringList chosen;
    };
    const QList<Case> cases{
        {{}, u"en"_s, u"None"_s, {}},
        {{u"fr"_s}, u"en"_s, u"French"_s, {u"fr"_s}},
        {{u"fr"_s, u"en"_s}, u"de"_s, u"English and French"_s, {u"en"_s, u"fr"_s}},
        {{u"de"_s, u"fr"_s, u"en"_s}, u"it"_s, u"English, French and German"_s, {u"en"_s, u"fr"_s, u"de"_s}},
        // Switched on before it became the primary: neither offered nor stored.
        {{u"de"_s, u"fr"_s}, u"de"_s, u"French"_s, {u"fr"_s}},
        {{u"xx"_s}, u"en"_s, u"None"_s, {}},
    };
    // One state serves all the cases; loadFromProfile at the top of a pass puts it back to the
    // empty profile, or languages switched on in one case would leak into the next. In the fourth
    // case de, fr, en are switched on, and the result comes out as en, fr, de.
    for (const Case &c : cases) {
        f.state.loadFromProfile();
        for (const QString &code : c.switchedOn)
            f.state.setAdditional(code, true);
        f.state.setSelection(c.primary);
        EXPECT_EQ(f.state.additionalTitle(), c.title) << c.switchedOn.join(u',').toStdString();
        EXPECT_EQ(f.state.chosenAdditionalCodes(), c.chosen);
        bool offersPrimary = false;
        for (const QVariant &row : f.state.additionalItems())
            offersPrimary = offersPrimary || row.toMap().value(u"code"_s) == c.primary;
        EXPECT_FALSE(offersPrimary) << c.primary.toStdString();
        // The primary is the one language left out, so the count stays at eleven whichever of
        // these is chosen.
        EXPECT_EQ(f.state.additionalItems().size(), 11);
    }
}

TEST(RecordingLanguagePromptTest, OpensFromTheProfileAndAKnownPrimaryOnly)
{
    LanguagePromptFixture f;
    f.profilePrimary = u"de"_s;
    f.profileOthers = {u"fr"_s};
    f.state.loadFromProfile();
    EXPECT_EQ(f.state.selection(), u"de"_s);
    EXPECT_EQ(f.state.additionalTitle(), u"French"_s);
    f.profilePrimary = u"zz"_s;
    f.profileOthers.clear();
    f.state.loadFromProfile();
    EXPECT_EQ(f.state.selection(), u"en"_s) << "an unknown code opens on English";
    EXPECT_EQ(f.state.additionalTitle(), u"None"_s);
}

TEST(RecordingLanguagePromptTest, SaveMarksTheQuestionAskedFirstThenWritesPrimaryAndOthersAndCloses)
{
    LanguagePromptFixture f;
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.text(u"recordingLanguageTitle"_s), u"What language do you dictate in?"_s);
    EXPECT_EQ(f.text(u"recordingLanguageOthers"_s), u"None  ▾"_s);
    f.state.setSelection(u"de"_s);
    f.state.setAdditional(u"fr"_s, true);
    f.state.setAdditional(u"en"_s, true);
    QCoreApplication::processEvents();
    f.harness.saveGrab(u"recording-language-prompt"_s);

    f.hold.emplace();
    QTest::keyClick(f.harness.window(), Qt::Key_Return);
    EXPECT_TRUE(f.flagWhenWritten) << "the flag is stored before anything is sent";
    EXPECT_TRUE(f.state.isSaving());
    EXPECT_FALSE(f.harness.findItem(u"recordingLanguageSave"_s)->isEnabled());
    // The checks below have no wait, so the remaining steps of the save must have run by the time
    // release returns. With the gate closed, the save had got as far as recording the primary.
    f.hold->release();
    EXPECT_EQ(f.primaries, (QList<std::optional<QString>>{u"de"_s}));
    EXPECT_EQ(f.others, (QList<ListEdit<QString>>{{{u"en"_s, u"fr"_s}, {}}})) << "options' order, not the order of switching on";
    EXPECT_TRUE(waitUntil([&] { return !f.sheet->property("visible").toBool(); }));
}

TEST(RecordingLanguagePromptTest, KeepingAutomaticWritesNoPrimaryAndLeavesTheOthers)
{
    LanguagePromptFixture f;
    f.state.setAdditional(u"fr"_s, true);
    f.state.keepAutomatic();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.primaries, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_TRUE(f.others.isEmpty());
    EXPECT_EQ(f.defaults.boolValue(FirstRunPromptKeys::recordingLanguageAsked), true);

    // Saving without a choice sends the default, en, whereas keepAutomatic above sends nullopt:
    // one names a language, the other says there is none.
    LanguagePromptFixture plain;
    plain.state.saveSelection();
    QCoreApplication::processEvents();
    EXPECT_EQ(plain.primaries, (QList<std::optional<QString>>{u"en"_s}));
    EXPECT_TRUE(plain.others.isEmpty()) << "no other language switched on: only the primary is written";
}

TEST(RecordingLanguagePromptTest, AFailedWriteStaysAskedSaysSoInOneLineAndCanBeSentAgain)
{
    LanguagePromptFixture f;
    ASSERT_TRUE(f.open());
    f.refuse = true;
    QTest::mouseClick(f.harness.window(), Qt::LeftButton, {},
                      f.harness.findItem(u"recordingLanguageSave"_s)->mapToScene(QPointF(10, 10)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return !f.state.saveError().isEmpty(); }));
    EXPECT_EQ(f.defaults.boolValue(FirstRunPromptKeys::recordingLanguageAsked), true)
        << "the question is not asked again at the next start";
    EXPECT_TRUE(f.sheet->property("visible").toBool()) << "the sheet stays to say so";
    EXPECT_EQ(f.text(u"recordingLanguageError"_s),
              u"Couldn't save your languages. Try again, or set them any time in Settings → Recording."_s);
    EXPECT_TRUE(f.harness.findItem(u"recordingLanguageSave"_s)->isEnabled());
    EXPECT_TRUE(f.harness.findItem(u"recordingLanguageClose"_s)->isVisible());
    f.harness.saveGrab(u"recording-language-prompt-failed"_s);

    f.refuse = false;
    QTest::keyClick(f.harness.window(), Qt::Key_Return);
    EXPECT_EQ(f.primaries.size(), 2);
    EXPECT_TRUE(waitUntil([&] { return !f.sheet->property("visible").toBool(); }));
    EXPECT_TRUE(f.state.saveError().isEmpty());
}

} // namespace
} // namespace quorvel::test
