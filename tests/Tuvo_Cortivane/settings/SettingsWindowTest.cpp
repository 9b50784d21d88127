/*
 * Checks how the settings window chooses its page, shows it and follows changes to the stored
 * choice. The first tests need no window: a SettingsViewState over InMemoryPreferences turns
 * stored text and a launch override into one category, and the header and sidebar data are
 * compared as plain values. The later tests load QML through QmlHarness, change the page through
 * the state or by writing the preference key, and read the result from the item held by
 * settingsPageLoader. The last test works on the shared SettingsPreferences and AppAppearance, so
 * it notes their values at its start and writes them back as its last step.
 */
#include "EventWait.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "WindowReadability.h"

#include "appearance/AppAppearance.h"
#include "appearance/AppearancePreference.h"
#include "appearance/Palette.h"

#include "preferences/InMemoryPreferences.h"
#include "preferences/SettingsPreferences.h"
#include "settings/SettingsAccountHeader.h"
#include "settingspages/SettingsCategory.h"
#include "settings/SettingsViewState.h"
#include "app/MainWindowLoader.h"
#include "shell/WindowFit.h"
#include <QtGui/QScreen>

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using SettingsCategories::fromRawValue;
using SettingsCategories::launchOverrideIn;
using SettingsCategories::rawValue;

// Texts of a settings page that sit in its margins: every page keeps its title 16 px and more below its top
// and its lines 16 px and more inside its sides.
QStringList marginFaults(QQuickItem *page)
{
    QStringList found;
    // The page and its texts are both mapped to scene coordinates, because a text's own x and y
    // count from its direct parent and could not be compared with the page's edges.
    const QRectF box = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
    // A std::function rather than a plain auto lambda, since the body calls itself through the
    // name visit.
    std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        // Returning here skips the children as well. That matters for opacity: a child of a
        // faded-out item still reports its own opacity of 1 and would otherwise be measured
        // although nobody sees it.
        if (!item->isVisible() || item->opacity() < 0.01)
            return;
        const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextInput");
        if (text && !item->property("text").toString().trimmed().isEmpty() && item->width() > 0) {
            // A text item is often stretched wider than its words, so the smaller of the two
            // widths counts. An item 500 wide at x 20 in a page 510 wide would end at 520 and
            // fail, but with a contentWidth of 80 it ends at 100 and passes.
            const double width = std::min(item->width(), item->property("contentWidth").toDouble());
            const QRectF drawn = item->mapRectToScene(QRectF(0, 0, width, item->height()));
            // A gap of exactly 16 passes. For a page that starts at x 230 and is 620 wide, a text
            // has to lie between 246 and 834. The bottom edge is not compared. In the message, the
            // arg() calls bind to the format literal before the text is joined on, so a "%1"
            // inside a page's own text is left alone.
            if (drawn.left() < box.left() + 16 || drawn.right() > box.right() - 16 || drawn.top() < box.top() + 16)
                found << item->property("text").toString().left(40) + u" at %1,%2 in %3,%4 %5×%6"_s.arg(drawn.left())
                                                                        .arg(drawn.top())
                                                                        .arg(box.left())
                                                                        .arg(box.top())
                                                                        .arg(box.width())
                                                                        .arg(box.height());
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    // The walk starts at the page itself, so a hidden page gives an empty list, the same result as
    // a page with good margins.
    visit(page);
    return found;
}

// Covers the default without a stored key, the change signal, the text that reaches the
// preferences, and reload() after a write that went past the state.
TEST(SettingsWindowTest, TheSelectedCategoryIsKeptAndAccountComesFirst)
{
    InMemoryPreferences preferences;
    SettingsViewState state(preferences);
    EXPECT_EQ(state.storedCategory(), u"account"_s);
    EXPECT_EQ(state.selectedCategory(), u"account"_s);
    QSignalSpy changed(&state, &SettingsViewState::storedCategoryChanged);
    state.setStoredCategory(u"calendar"_s);
    // Storing the same category again must stay silent: two calls, one signal.
    state.setStoredCategory(u"calendar"_s);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(preferences.stringValue(u"settingsSelectedCategory"_s), u"calendar"_s);
    // A second state built on the same preferences shows that the choice outlives the first one.
    // The raw value "calendar" carries the title "Notetaker", so the stored text and the shown
    // title must not be mixed up.
    EXPECT_EQ(SettingsViewState(preferences).selectedTitle(), u"Notetaker"_s);
    // Nothing selected stores the account page.
    state.setStoredCategory(QString());
    EXPECT_EQ(preferences.stringValue(u"settingsSelectedCategory"_s), u"account"_s);

    // Another part of the app writes the key, then the window comes to the front.
    preferences.setString(u"settingsSelectedCategory"_s, u"people"_s);
    // Drops the signals counted so far, so that the one expected next has to come from reload()
    // itself and not from the setters above.
    changed.clear();
    state.reload();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(state.selectedCategory(), u"people"_s);
}

// The raw values are what the preferences store, so a value that no longer maps back to its
// category would lose a user's stored choice.
TEST(SettingsWindowTest, RawValuesRoundTripExactlyAndSidebarHoldsEveryCategoryOnce)
{
    // A new category means raising this number and the two below, and placing the category in a
    // sidebar section.
    ASSERT_EQ(SettingsCategories::all().size(), 16);
    for (const SettingsCategory category : SettingsCategories::all())
        EXPECT_EQ(fromRawValue(rawValue(category)), category) << rawValue(category).toStdString();
    // The match is by exact case: "account" is a category, "Account" is not, and gives an empty
    // result just as "bogus" does.
    EXPECT_FALSE(fromRawValue(u"Account"_s));
    EXPECT_FALSE(fromRawValue(u"bogus"_s));
    // The sidebar label and the page title are separate texts and may differ, as they do for this
    // category.
    EXPECT_EQ(SettingsCategories::sidebarLabel(SettingsCategory::connectors), u"Connectors"_s);
    EXPECT_EQ(SettingsCategories::title(SettingsCategory::connectors), u"Claude Connectors"_s);

    // Account is put in by hand because the sidebar sections do not contain it. If a section
    // listed it too, the list would come to 17 while the set stayed at 16.
    QList<SettingsCategory> listed{SettingsCategory::account};
    QStringList headings;
    for (const auto &section : SettingsCategories::sidebarSections()) {
        headings << section.heading;
        listed << section.categories;
    }
    // The order of the headings counts, and the last section has an empty heading.
    EXPECT_EQ(headings, (QStringList{u"General"_s, u"Capture"_s, u"Integrations"_s, QString()}));
    // The two sizes work together: 16 in the set means that no category is left out, and 16 in the
    // list means that none is listed twice.
    EXPECT_EQ(QSet<SettingsCategory>(listed.begin(), listed.end()).size(), 16);
    EXPECT_EQ(listed.size(), 16);
    EXPECT_EQ(listed.last(), SettingsCategory::help);
}

// One start of the app: its arguments, the text in the preferences and the category that has to
// come out. An empty stored value means that the key was never written, which differs from a
// stored text nobody knows.
struct ResolutionCase
{
    const char *name;
    QStringList arguments;
    std::optional<QString> stored;
    SettingsCategory shown;
};

TEST(SettingsWindowTest, LaunchArgumentAndStoredTextResolveToOneCategory)
{
    // A known override beats the stored text, and an unusable one falls back to it. In
    // firstOccurrenceDecides the first flag carries "bogus", so the search ends there, the later
    // "help" is ignored and the stored "team" is shown. In overrideLast the flag has no value
    // after it, which counts as no override.
    const QList<ResolutionCase> cases{
        {"nothingStored", {u"tuvo"_s}, std::nullopt, SettingsCategory::account},
        {"storedTeam", {u"tuvo"_s}, u"team"_s, SettingsCategory::team},
        {"unknownStored", {u"tuvo"_s}, u"bogus"_s, SettingsCategory::account},
        {"override", {u"tuvo"_s, u"--settings-page"_s, u"dictation"_s}, u"team"_s, SettingsCategory::dictation},
        {"overrideLast", {u"tuvo"_s, u"--settings-page"_s}, u"team"_s, SettingsCategory::team},
        {"firstOccurrenceDecides",
         {u"tuvo"_s, u"--settings-page"_s, u"bogus"_s, u"--settings-page"_s, u"help"_s},
         u"team"_s,
         SettingsCategory::team},
        {"firstKnownWins",
         {u"tuvo"_s, u"--settings-page"_s, u"people"_s, u"--settings-page"_s, u"help"_s},
         std::nullopt,
         SettingsCategory::people},
    };
    for (const ResolutionCase &scenario : cases) {
        // New preferences for each scenario, or the text stored by one would leak into a later one
        // that expects nothing stored.
        InMemoryPreferences preferences;
        if (scenario.stored)
            preferences.setString(u"settingsSelectedCategory"_s, *scenario.stored);
        // The override is handed over at construction and may be empty, in which case the stored
        // text decides, or account if that is missing or unknown.
        SettingsViewState state(preferences, launchOverrideIn(scenario.arguments));
        EXPECT_EQ(state.selection(), scenario.shown) << scenario.name;
    }
}

// An override pins the page for as long as this state lives, while clicks are still saved for the
// next start without one.
TEST(SettingsWindowTest, AClickUnderAnOverrideStoresButKeepsThePinnedPage)
{
    InMemoryPreferences preferences;
    preferences.setString(u"settingsSelectedCategory"_s, u"bogus"_s);
    SettingsViewState pinned(preferences, SettingsCategory::dictation);
    // An unknown stored text stays until a row is clicked.
    EXPECT_EQ(preferences.stringValue(u"settingsSelectedCategory"_s), u"bogus"_s);
    pinned.setStoredCategory(u"team"_s);
    EXPECT_EQ(pinned.selectedCategory(), u"dictation"_s);
    // A state without an override reads the same preferences and gets "team", which proves that
    // the click was stored although the pinned state still shows dictation.
    EXPECT_EQ(SettingsViewState(preferences).selectedCategory(), u"team"_s);
}

TEST(SettingsWindowTest, AccountHeaderNamesAndInitials)
{
    // Builds a profile that exists even when all three fields are empty. That case gives the name
    // "User", whereas std::nullopt in the table means no profile at all and gives "Tuvo user".
    const auto profile = [](std::optional<QString> fullName, std::optional<QString> username, std::optional<QString> email) {
        UserProfile row;
        row.fullName = std::move(fullName);
        row.username = std::move(username);
        row.email = std::move(email);
        return std::optional<UserProfile>(row);
    };
    struct Case
    {
        std::optional<UserProfile> profile;
        // The name falls back from full name to "@" and the username, then to "User". Initials
        // take the first letters of the first two words, so "alpha beta gamma" gives AB, while a
        // single word gives its first two letters, so "@kit" gives @K. Extra spaces stay in the
        // name but do not count as words.
        QString name, email, initials;
        bool signedIn = true;
        // With a read failure set, the header shows just its first sentence in place of the
        // address: "Couldn't read your profile." without the advice that follows.
        QString readFailure = {};
    };
    // "Not signed in" only when nobody is: signed in, a profile without an address or one that could not be
    // read says so instead.
    const QList<Case> cases{
        {profile(u"alpha beta"_s, std::nullopt, u"a@b.test"_s), u"alpha beta"_s, u"a@b.test"_s, u"AB"_s},
        {profile(u"  alpha   beta  "_s, std::nullopt, std::nullopt), u"  alpha   beta  "_s, u"Signed in"_s, u"AB"_s},
        {profile(u"alpha"_s, std::nullopt, std::nullopt), u"alpha"_s, u"Signed in"_s, u"AL"_s},
        {profile(u"alpha beta gamma"_s, std::nullopt, std::nullopt), u"alpha beta gamma"_s, u"Signed in"_s, u"AB"_s},
        {profile(std::nullopt, u"kit"_s, std::nullopt), u"@kit"_s, u"Signed in"_s, u"@K"_s},
        {profile(std::nullopt, std::nullopt, std::nullopt), u"User"_s, u"Signed in"_s, u"US"_s},
        {std::nullopt, u"Tuvo user"_s, u"Not signed in"_s, u"T"_s, false},
        {std::nullopt, u"Tuvo user"_s, u"Signed in"_s, u"T"_s, true},
        {std::nullopt, u"Tuvo user"_s, u"Couldn't read your profile."_s, u"T"_s, true,
         u"Couldn't read your profile. The server had a problem. Try again in a moment."_s},
    };
    for (const Case &scenario : cases) {
        const SettingsAccountHeader header = SettingsAccountHeader::from(scenario.profile, scenario.signedIn, scenario.readFailure);
        EXPECT_EQ(header.name, scenario.name);
        EXPECT_EQ(header.email, scenario.email);
        EXPECT_EQ(header.initials, scenario.initials) << scenario.name.toStdString();
    }
}

TEST(SettingsWindowTest, OpensAtItsIdealSizeAndNoSmallerThanItsMinimum)
{
    QmlHarness harness;
    // Set before load(), because the window's QML resolves its imports while it is being loaded.
    harness.engine().addImportPath(u"qrc:/"_s);
    QQuickWindow *window = harness.load(QUrl(u"qrc:/TuvoCortivane/Settings/SettingsWindow.qml"_s));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Less where the screen cannot hold it with a frame around it (the test's screen is 800 wide).
    const QSize room = WindowFit::room(window->screen()->availableGeometry(), WindowFit::assumedFrame());
    EXPECT_EQ(window->size(), WindowFit::fitted(QSize(850, 620), room));
    // The minimum goes through the same fitting as the ideal size. A minimum larger than the room
    // on the screen would force the window past the screen's edges.
    EXPECT_EQ(window->minimumSize(), WindowFit::fitted(QSize(780, 540), room));
    EXPECT_FALSE(harness.saveGrab(u"settings-window"_s).isEmpty());
}

TEST(SettingsWindowTest, EachCategoryShowsItsOwnPageAndTheSidebarStays230Wide)
{
    InMemoryPreferences preferences;
    // Declared before the harness and so destroyed after it. The context property does not own the
    // state, and the QML must not outlive the object it is bound to.
    SettingsViewState state(preferences);
    QmlHarness harness;
    // Has to come before the window is loaded, since the binding on testState is evaluated while
    // the view is created.
    harness.engine().rootContext()->setContextProperty(u"testState"_s, &state);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 850; height: 620; visible: true
            SettingsView { anchors.fill: parent; settingsState: testState }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Pairs a stored raw value with the page it must load. The two are written out because one
    // does not always follow from the other: "notifications" loads notificationSettingsPage.
    struct Case
    {
        QString category;
        QString shown; // the page's objectName
    };
    const QList<Case> cases{{u"account"_s, u"accountSettingsPage"_s},
                            {u"people"_s, u"peopleSettingsPage"_s},
                            {u"team"_s, u"teamSettingsPage"_s},
                            {u"notifications"_s, u"notificationSettingsPage"_s},
                            {u"startup"_s, u"startupSettingsPage"_s},
                            {u"claudeCode"_s, u"claudeCodeSettingsPage"_s},
                            {u"calendar"_s, u"calendarSettingsPage"_s},
                            {u"connectors"_s, u"connectorsSettingsPage"_s},
                            {u"focusTimer"_s, u"focusTimerSettingsPage"_s},
                            {u"tuvoActions"_s, u"tuvoActionsSettingsPage"_s},
                            {u"dictation"_s, u"dictationSettingsPage"_s},
                            {u"readAloud"_s, u"readAloudSettingsPage"_s},
                            {u"recording"_s, u"recordingSettingsPage"_s},
                            {u"appearance"_s, u"appearanceSettingsPage"_s},
                            {u"privacy"_s, u"privacySettingsPage"_s},
                            {u"help"_s, u"helpSettingsPage"_s}};
    // Every category the code has is a row: none may fall to a stand-in page.
    QStringList rows;
    for (const Case &scenario : cases)
        rows << scenario.category;
    // Checks the table against the code, so that a category added later without a row fails here
    // instead of going untested.
    for (SettingsCategory category : SettingsCategories::all())
        EXPECT_TRUE(rows.contains(SettingsCategories::rawValue(category)))
            << SettingsCategories::rawValue(category).toStdString() << " has no row";
    for (const Case &scenario : cases) {
        state.setStoredCategory(scenario.category);
        // Fetched anew for each category, as the loader replaces its item and an older pointer
        // could dangle. There is no wait in between, so the page has to switch within
        // setStoredCategory().
        QObject *loaded = harness.find(u"settingsPageLoader"_s)->property("item").value<QObject *>();
        ASSERT_NE(loaded, nullptr) << scenario.category.toStdString();
        EXPECT_EQ(loaded->objectName(), scenario.shown);
        if (scenario.category == u"readAloud"_s) // its menus show their choice once loaded in the window too
            EXPECT_EQ(harness.find(u"modePicker"_s)->property("currentText"), u"As is"_s);
        EXPECT_FALSE(harness.saveGrab(u"settings-window-"_s + scenario.category).isEmpty());
        // Sets an upper limit on how much one page may draw, so that a page growing too heavy is
        // noticed here.
        EXPECT_LE(drawnPieces(window->contentItem()), maximumDrawnPieces) << scenario.category.toStdString();
    }

    window->resize(1200, 700);
    // The new size reaches the items through events, hence the wait. Of 1200 px the sidebar takes
    // 230 and leaves 970, so a page area wider than 900 shows that the extra width went to the
    // page.
    EXPECT_TRUE(waitUntil([&] { return harness.findItem(u"settingsPageLoader"_s)->width() > 900; }));
    EXPECT_EQ(harness.findItem(u"settingsSidebar"_s)->width(), 230);
}

TEST(SettingsWindowTest, APageWrittenByAnotherPartOfTheAppShowsAtOnceInTheOpenWindow)
{
    InMemoryPreferences preferences;
    SettingsViewState state(preferences);
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(u"testState"_s, &state);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 850; height: 620; visible: true
            SettingsView { anchors.fill: parent; settingsState: testState }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Gives an empty string when nothing is loaded, so that a missing page fails the comparison
    // instead of crashing the test.
    const auto shownPage = [&] {
        QObject *loaded = harness.find(u"settingsPageLoader"_s)->property("item").value<QObject *>();
        return loaded ? loaded->objectName() : QString();
    };
    EXPECT_EQ(shownPage(), u"accountSettingsPage"_s);

    // The setup banner and a notification's route write the key themselves; the window stays as it is
    // (not activated again).
    const struct
    {
        QString written;
        QString shown;
    } writes[] = {{u"dictation"_s, u"dictationSettingsPage"_s},
                  {u"people"_s, u"peopleSettingsPage"_s},
                  {u"bogus"_s, u"accountSettingsPage"_s}};
    for (const auto &write : writes) {
        // Written to the preferences and not through the state, which has to notice the change by
        // itself. There is no reload() and no wait before the page is read.
        preferences.setString(QString::fromUtf16(SettingsViewState::categoryKey), write.written);
        EXPECT_EQ(shownPage(), write.shown) << write.written.toStdString();
        // Cuts the 12 characters of "SettingsPage" from the page name, so "dictationSettingsPage"
        // leaves "dictation". This works for the pages in this table, but not for
        // notificationSettingsPage, whose category is "notifications".
        EXPECT_EQ(state.selectedCategory(), write.shown.chopped(QStringLiteral("SettingsPage").size()))
            << write.written.toStdString();
    }
    // The "bogus" write left the account page showing, so another page is put up first. Otherwise
    // the removal below would pass without changing anything.
    preferences.setString(QString::fromUtf16(SettingsViewState::categoryKey), u"help"_s);
    preferences.remove(QString::fromUtf16(SettingsViewState::categoryKey));
    EXPECT_EQ(shownPage(), u"accountSettingsPage"_s) << "a removed key shows the account page";

    // Another key changes nothing.
    preferences.setString(QString::fromUtf16(SettingsViewState::categoryKey), u"privacy"_s);
    // Created after the write of "privacy", so its count starts at zero and would show a signal
    // caused by the unrelated key.
    QSignalSpy changed(&state, &SettingsViewState::storedCategoryChanged);
    preferences.setString(u"appearancePreference"_s, u"dark"_s);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(shownPage(), u"privacySettingsPage"_s);
}

// The appearance is applied at start-up, long before the first Ctrl+, makes the window: the real window,
// made after the change, starts from it on every page and at the smallest and a large size.
TEST(SettingsWindowTest, TheWindowMadeAfterTheAppearanceWasAppliedIsReadableOnEveryPage)
{
    const std::optional<ColorAppearance> before = AppAppearance::shared().forced();
    SettingsPreferences &standard = SettingsPreferences::standard();
    const QString appearanceKey = QString::fromUtf16(AppearancePreferences::storageKey);
    // Kept as an optional, so that a key which did not exist can be told from one that held a text
    // when it is restored.
    const std::optional<QString> storedBefore = standard.stringValue(QString::fromUtf16(SettingsViewState::categoryKey));
    const std::optional<QString> appearanceBefore = standard.stringValue(appearanceKey);
    for (const ColorAppearance appearance : {ColorAppearance::dark, ColorAppearance::light}) {
        const QString look = appearance == ColorAppearance::dark ? u"dark"_s : u"light"_s;
        // A start with the choice stored: applied as the app applies it at launch, before any window.
        standard.setString(appearanceKey, look);
        AppearancePreferences::applyStored(standard, {u"tuvo-cortivane"_s}, AppAppearance::shared());
        // Stops here if the look did not take effect, as the checks below compare against the
        // colours of this appearance.
        ASSERT_EQ(AppAppearance::shared().effective(), appearance);
        settlePalette();
        standard.setString(QString::fromUtf16(SettingsViewState::categoryKey), u"account"_s);
        // Made inside the loop, so that each look gets a new engine and window created after the
        // look was applied.
        QmlHarness harness;
        harness.engine().addImportPath(u"qrc:/"_s);
        QQuickWindow *window = harness.load(QUrl(u"qrc:/TuvoCortivane/Settings/SettingsWindow.qml"_s));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->color(), Palette::toQColor(Palette::colors(appearance).window)) << look.toStdString();

        for (const QSize size : {QSize(900, 600), QSize(1440, 900)}) {
            window->resize(size);
            QTRY_COMPARE_WITH_TIMEOUT(window->size(), size, 5000);
            // With 16 categories, two sizes and two looks, the body runs 64 times.
            for (const SettingsCategory category : SettingsCategories::all()) {
                const QString name = rawValue(category);
                // Written as another part of the app writes it: the open window follows.
                standard.setString(QString::fromUtf16(SettingsViewState::categoryKey), name);
                QObject *loaded = harness.find(u"settingsPageLoader"_s)->property("item").value<QObject *>();
                ASSERT_NE(loaded, nullptr) << name.toStdString();
                settlePalette();
                // Gives names such as "settings-dark-900x600-account", used both as the failure
                // text and as the name of the saved picture.
                const QString what = u"settings-"_s + look + u"-%1x%2-"_s.arg(size.width()).arg(size.height()) + name;
                // Looked at again on each page, because showing a page must not change the app's
                // appearance.
                EXPECT_EQ(AppAppearance::shared().effective(), appearance) << what.toStdString();
                // One picture serves the checks that judge pixels. The checks for reach and
                // overlap work from the item tree alone.
                const QImage picture = harness.grab();
                EXPECT_EQ(WindowReadability::unreadable(window->contentItem(), picture, WindowReadability::readableRatio),
                          QStringList())
                    << what.toStdString();
                EXPECT_EQ(WindowReadability::unreachable(window->contentItem()), QStringList()) << what.toStdString();
                EXPECT_EQ(WindowReadability::overlappingTexts(window->contentItem()), QStringList()) << what.toStdString();
                EXPECT_EQ(WindowReadability::unclearSegments(window->contentItem(), picture), QStringList()) << what.toStdString();
                EXPECT_EQ(WindowReadability::unclearControls(window->contentItem(), picture), QStringList()) << what.toStdString();
                // Signed out, what needs an account is disabled and reads as disabled.
                for (const QString &needsAccount : {u"signOutButton"_s, u"connectorsGenerate"_s})
                    if (QQuickItem *button = harness.findItem(needsAccount); button && button->isVisible()) {
                        // Reached just on the pages that hold one of these buttons; elsewhere the
                        // lookup gives null or a hidden item and the button is passed over.
                        EXPECT_FALSE(button->isEnabled()) << what.toStdString();
                        EXPECT_EQ(button->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>(),
                                  Palette::toQColor(Palette::colors(appearance).tertiaryText))
                            << what.toStdString() << " " << needsAccount.toStdString();
                    }
                // Scrolled to its top, as the page opens.
                EXPECT_EQ(marginFaults(qobject_cast<QQuickItem *>(loaded)), QStringList()) << what.toStdString();
                EXPECT_FALSE(harness.saveGrab(what).isEmpty());
            }
        }
    }
    // A key that had no value is removed instead of being set to an empty string, so that later
    // tests again find nothing stored.
    for (const auto &[key, value] : {std::pair{QString::fromUtf16(SettingsViewState::categoryKey), storedBefore},
                                     std::pair{appearanceKey, appearanceBefore}}) {
        if (value)
            standard.setString(key, *value);
        else
            standard.remove(key);
    }
    // The applied look is held by AppAppearance apart from the stored key, so restoring the
    // preferences does not undo it.
    AppAppearance::shared().setForced(before);
}

} // namespace
} // namespace quorvel::test
