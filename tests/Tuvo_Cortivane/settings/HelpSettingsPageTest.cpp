// The Help & Feedback page: the shortcuts it shows, the sign-in notice, the diagnostics, the support mail
// and site links, and pictures of the page with the feedback form sent and duplicate, light and dark.
#include "EventWait.h"
#include "Gate.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "gateway/SignedInGatewayFixture.h"

#include "appearance/AppAppearance.h"
#include "capture/recording/QuickNoteChordTrigger.h"
#include "dictation/DictationTriggerKey.h"
#include "links/SafeLinkOpener.h"
#include "shell/MainWindowRequests.h"
#include "shell/EntryOpenRequest.h"
#include "settings/help/FeedbackFormState.h"
#include "settings/help/HelpSettingsPageState.h"
#include "sharing/NoteLink.h"
#include "shortcuts/InMemoryShortcutRegistry.h"

#include <QtCore/QSysInfo>
#include <QtCore/QUrlQuery>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Gives the page collaborators that record instead of act: opened collects addresses, copied
// collects clipboard text, and gate holds back the answer to a feedback submission until a test
// releases it. The constructor makes no page; each test calls makePage once the preferences and
// replies it depends on are in place.
class HelpSettingsPageTest : public SignedInGatewayTest
{
protected:
    HelpSettingsPageTest()
        : shortcuts(standard)
        , links([this](const QUrl &url) {
                    // Records the address and reports success, so no browser or mail program is
                    // started.
                    opened.append(url);
                    return true;
                },
                [](const QString &) { return true; })
    {
    }
    // The page is dropped while the service, shortcuts and links it was handed are still alive.
    ~HelpSettingsPageTest() override { page.reset(); }

    // Stands in for the backend's answer to a submission. It stays suspended at the gate, which
    // lets a test look at the form while it is sending. isNew is copied when the submission
    // starts, so changing nextIsNew afterwards does not alter an answer that is already waiting.
    QCoro::Task<bool> answer(bool isNew)
    {
        co_await gate;
        co_return isNew;
    }

    void makePage()
    {
        // The kind and both texts are ignored: the outcome depends on nextIsNew alone.
        auto *form = new FeedbackFormState(service, [this](FeedbackService::Kind, QString, QString) {
            return answer(nextIsNew);
        });
        // The two empty braces are the try-out factories, which these tests do without. The last
        // callback reads trusted whenever it is asked, so a test can change the permission after
        // the page exists.
        page = std::make_unique<HelpSettingsPageState>(HelpSettingsPageState::Services{
            service, standard, shortcuts, links, [this](QString text) { copied.append(text); }, form, &notifications,
            {}, {}, [this] { return trusted; }});
    }

    InMemoryShortcutRegistry shortcuts;
    QList<QUrl> opened;
    SafeLinkOpener links;
    QStringList copied;
    Gate gate;
    // True answers that the feedback is new, false that it was sent before.
    bool nextIsNew = true;
    bool trusted = false;
    std::unique_ptr<HelpSettingsPageState> page;
};

// The page is made once and the settings change under it, so its getters have to read the current
// values and not those of its creation.
TEST_F(HelpSettingsPageTest, TheCheatSheetReadsTheCurrentKeys)
{
    standard.setString(QString::fromUtf16(DictationTriggerKeys::storageKey), u"none"_s);
    standard.setBool(QString::fromUtf16(QuickNoteChordTrigger::enabledKey), false);
    // std::nullopt takes the shortcut away. With the chord switched off as well, no way to start a
    // note is left, and the page shows a dash.
    shortcuts.setShortcut(GlobalShortcutName::startRecording, std::nullopt);
    shortcuts.setShortcut(GlobalShortcutName::startMeetingRecording, std::nullopt);
    makePage();
    EXPECT_FALSE(page->dictationIsHeld());
    EXPECT_EQ(page->noteShortcut(), u"—"_s);
    EXPECT_EQ(page->meetingShortcut(), u"—"_s);

    // The chord is what the page shows while no recording shortcut is set. Once one is set below
    // it takes precedence, although the chord stays enabled.
    standard.setBool(QString::fromUtf16(QuickNoteChordTrigger::enabledKey), true);
    EXPECT_EQ(page->noteShortcut(), u"Super+Ctrl"_s);
    shortcuts.setShortcut(GlobalShortcutName::startRecording, QKeySequence(u"Ctrl+Shift+N"_s));
    shortcuts.setShortcut(GlobalShortcutName::startMeetingRecording, QKeySequence(u"Ctrl+Shift+M"_s));
    EXPECT_NE(page->noteShortcut(), u"Super+Ctrl"_s);
    EXPECT_NE(page->meetingShortcut(), u"—"_s);

    // A trigger key is held down to dictate, so the page reports holding for this value and not
    // for "none", which was stored at the start.
    standard.setString(QString::fromUtf16(DictationTriggerKeys::storageKey), u"rightCommand"_s);
    EXPECT_TRUE(page->dictationIsHeld());
    EXPECT_FALSE(page->dictationKey().isEmpty());
}

TEST_F(HelpSettingsPageTest, DiagnosticsMailAndSiteLinks)
{
    makePage();
    const QString version = page->versionString();
    EXPECT_EQ(HelpSettingsPageState::versionStringOf(u"1.4.0"_s, u"812"_s), u"1.4.0 (812)"_s);
    // An empty version or build number is shown as a question mark, so the text keeps its shape.
    EXPECT_EQ(HelpSettingsPageState::versionStringOf({}, {}), u"? (?)"_s);
    // No profile: the last line says so even for a signed-in user.
    signIn();
    const QString system = u"System: "_s + QSysInfo::prettyProductName();
    EXPECT_EQ(page->diagnostics(), u"Tuvo for Linux "_s + version + u"\n"_s + system + u"\nAccount: not signed in"_s);
    // A profile without an email address reads the same as no profile at all. Only the full
    // profile set next puts an address on the account line.
    Json noEmail = profileRow();
    noEmail.erase("email");
    service.setUserProfile(UserProfile::fromJson(noEmail));
    EXPECT_TRUE(page->diagnostics().endsWith(u"\nAccount: not signed in"_s));
    service.setUserProfile(UserProfile::fromJson(profileRow()));
    page->copyDiagnostics();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied[0], u"Tuvo for Linux "_s + version + u"\n"_s + system + u"\nAccount: ada@example.com"_s);

    page->emailSupport();
    ASSERT_EQ(opened.size(), 1);
    const QUrl mail = opened[0];
    EXPECT_EQ(mail.scheme(), u"mailto"_s);
    EXPECT_EQ(mail.path(), HelpSettingsPageState::supportAddress());
    const QUrlQuery query(mail);
    // FullyDecoded undoes the percent-encoding, so the line breaks in the body compare as written.
    // A count of two also shows that no unescaped "&" split the text into further items.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Tuvo for Linux "_s + version);
    // The body opens with empty lines and a separator, which leaves room to write above the same
    // diagnostics that were copied earlier.
    EXPECT_EQ(query.queryItemValue(u"body"_s, QUrl::FullyDecoded), u"\n\n---\n"_s + copied[0]);

    page->openRoadmap();
    page->openPrivacyPolicy();
    page->openTerms();
    // The mail link is still at index 0, so the three site pages follow at 1 to 3 in the order
    // they were opened.
    ASSERT_EQ(opened.size(), 4);
    const QString site = u"https://"_s + NoteLink::webHost();
    EXPECT_EQ(opened[1], QUrl(site + u"/roadmap"_s));
    EXPECT_EQ(opened[2], QUrl(site + u"/privacy"_s));
    EXPECT_EQ(opened[3], QUrl(site + u"/terms"_s));
}

TEST_F(HelpSettingsPageTest, APractisedNoteClosesTheSheetBeforeTheMainWindowIsAskedToOpenIt)
{
    makePage();
    QStringList seen;
    std::optional<EntryOpenRequest> request;
    // Sheet changes and the open request are written to one list, so their order can be compared
    // and not just their number.
    QObject::connect(page.get(), &HelpSettingsPageState::practiceChanged, [&] { seen << u"sheet:"_s + page->practice(); });
    QObject observer;
    notifications.addObserver(MainWindowRequests::openEntry, &observer, [&](const Notification &notification) {
        seen << u"open"_s;
        request = MainWindowRequests::payload(notification).value<EntryOpenRequest>();
    });

    // The permission changes between the two openings, and the page has to report the value that
    // holds at each: true for the first sheet, false for the second.
    trusted = true;
    page->startPractice(u"dictation"_s);
    EXPECT_TRUE(page->accessibilityTrusted());
    page->endPractice();
    trusted = false;
    page->startPractice(u"quickNote"_s);
    EXPECT_FALSE(page->accessibilityTrusted());
    const QUuid id = QUuid::createUuid();
    // The id goes in as text without braces and has to come out in the request as the same QUuid,
    // with no task beside it.
    page->openPracticedNote(id.toString(QUuid::WithoutBraces));
    // Opening a sheet adds its name and closing one adds a bare "sheet:". The fourth entry comes
    // from openPracticedNote itself, which closes the sheet before it posts the request.
    EXPECT_EQ(seen, (QStringList{u"sheet:dictation"_s, u"sheet:"_s, u"sheet:quickNote"_s, u"sheet:"_s, u"open"_s}));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->entryId, id);
    EXPECT_EQ(request->taskId, std::nullopt);
    // A name the page does not know opens no sheet.
    page->startPractice(u"bogus"_s);
    EXPECT_EQ(page->practice(), QString());
}

TEST_F(HelpSettingsPageTest, PicturesSignedOutThenSentAndDuplicateInLightAndDark)
{
    AppAppearance &appearance = AppAppearance::shared();
    // The appearance is shared by the whole test program, so the look in force is remembered here
    // and put back on the last line.
    const std::optional<ColorAppearance> before = appearance.forced();
    // Needed by the sign-out that begins the dark pass.
    backend.on("POST", "/auth/v1/logout", ScriptedReply{204, {}});
    makePage();
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(u"testPage"_s, page.get());
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import TuvoCortivane
        import TuvoCortivane.Appearance
        import TuvoCortivane.Settings
        import QtQuick
        Window {
            width: 640; height: 1180; visible: true
            color: Palette.window
            HelpSettingsPage { anchors.fill: parent; pageState: testPage }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto text = [&](const char *name) { return harness.find(QString::fromLatin1(name))->property("text").toString(); };

    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        const QString suffix = look == ColorAppearance::dark ? u"-dark"_s : u"-light"_s;
        appearance.setForced(look);
        settlePalette();
        // The light pass starts signed out. It leaves a user signed in, so the dark pass has to
        // sign out before the notice can show again.
        if (service.currentUser())
            runTask(service.signOut());
        ASSERT_TRUE(waitUntil([&] { return harness.findItem(u"helpSignInNotice"_s)->isVisible(); }));
        // The title is good enough to send, as the signed-in half shows, so being signed out is
        // what keeps the button disabled here.
        page->feedback()->editTitle(u"Dark mode for the island"_s);
        EXPECT_FALSE(harness.find(u"feedbackSend"_s)->property("enabled").toBool());
        EXPECT_EQ(text("feedbackStatusText"), u"Sign in to send feedback."_s);
        EXPECT_FALSE(harness.saveGrab(u"help-page-signed-out"_s + suffix).isEmpty());

        // The window and page stay the same across the sign-in, so the notice and the button must
        // follow the service without a reload.
        signIn();
        EXPECT_TRUE(waitUntil([&] { return !harness.findItem(u"helpSignInNotice"_s)->isVisible(); }));
        EXPECT_TRUE(harness.find(u"feedbackSend"_s)->property("enabled").toBool());
        nextIsNew = true;
        // A fresh gate makes the next answer wait for release() below, whatever earlier rounds did
        // with the old one.
        gate = Gate();
        // Ctrl+Return sends from inside the details editor too, and only while sending is allowed.
        harness.findItem(u"feedbackDetails"_s)->forceActiveFocus();
        // With "ab" as the title the keys send nothing; the longer title then lets the same keys
        // through.
        page->feedback()->editTitle(u"ab"_s);
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(page->feedback()->isSending());
        page->feedback()->editTitle(u"Dark mode for the island"_s);
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(page->feedback()->isSending());
        // The details editor has the focus, so an empty text shows that Ctrl+Return was taken as a
        // command and typed no line break.
        EXPECT_EQ(page->feedback()->details(), QString());
        EXPECT_EQ(harness.find(u"feedbackSend"_s)->property("text").toString(), u"Sending…"_s);
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return text("feedbackStatusText") == u"Sent — thank you"_s; }));
        EXPECT_EQ(harness.find(u"feedbackHeadline"_s)->property("text").toString(), QString());
        EXPECT_FALSE(harness.saveGrab(u"help-page-feedback-sent"_s + suffix).isEmpty());

        // The form emptied itself after sending, so the same title is entered again. nextIsNew
        // must change before submit(), which is when its value is read.
        page->feedback()->editTitle(u"Dark mode for the island"_s);
        nextIsNew = false;
        gate = Gate();
        page->feedback()->submit();
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return text("feedbackStatusText") == u"You already sent this one"_s; }));
        EXPECT_FALSE(harness.saveGrab(u"help-page-feedback-duplicate"_s + suffix).isEmpty());
    }
    EXPECT_EQ(text("helpVersion"), page->versionString());
    appearance.setForced(before);
}

} // namespace
} // namespace quorvel::test
