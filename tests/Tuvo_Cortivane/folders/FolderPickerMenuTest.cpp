/*
 * Checks the folder picker on two levels: the FolderPickerMenu state by itself, and the QML menu
 * and prompts bound to it. Folders go from the fake data store through ThemeStore::refresh into
 * menu.entries(), and a choice or a newly created folder comes back as the selected signal
 * carrying an id text. The QML tests load a small window, find parts by objectName, and wait for a
 * popup to be open or hidden before they read it. The last test covers the symbol component
 * separately.
 */
#include "FakeThemeDataStore.h"
#include "LogCapture.h"
#include "QmlHarness.h"
#include "TaskRunner.h"

#include "boards/BoardService.h"
#include "folders/FolderPickerMenu.h"
#include "folders/ThemeStore.h"
#include "gateway/BackendSettings.h"
#include "support/UuidText.h"
#include "SymbolCatalog.h"
#include "EventWait.h"

#include <QtGui/QColor>
#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::test {
namespace {

const QUuid projectA(QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000A"));
const QUuid projectB(QStringLiteral("BBBBBBBB-0000-4000-8000-00000000000B"));

// Builds a folder whose id comes from the index, padded to eight digits: index 1 gives
// 00000001-0000-4000-8000-0000000000F0. Two folders in one store therefore need different indexes.
ThemeSummary folder(int index, std::optional<QUuid> project, const QString &name, qint64 sortOrder,
                    std::optional<QString> emoji = std::nullopt)
{
    return {QUuid(QStringLiteral("%1-0000-4000-8000-0000000000F0").arg(index, 8, 10, QLatin1Char('0'))), project, name,
            emoji, sortOrder};
}

// Folds each entry into its title, plus " ✓" when ticked, so that one list comparison covers
// order, text and tick together.
QStringList titles(const QVariantList &entries)
{
    QStringList result;
    for (const QVariant &entry : entries)
        result.append(entry.toMap().value(QStringLiteral("title")).toString() +
                      (entry.toMap().value(QStringLiteral("ticked")).toBool() ? QStringLiteral(" ✓") : QString()));
    return result;
}

// The members build on each other by reference: the store uses the data and the boards, the menu
// uses the store. Their declaration order must stay as it is.
class FolderPickerMenuTest : public ::testing::Test
{
protected:
    FolderPickerMenuTest()
    {
        // Project A owns two folders and project B one. Tests refer to them by position: stored[0]
        // is Trips, stored[1] is Work and stored[2] belongs to the other project.
        data.stored = {folder(1, projectA, QStringLiteral("Trips"), 0, QStringLiteral("🧳")),
                       folder(2, projectA, QStringLiteral("Work"), 1), folder(3, projectB, QStringLiteral("Other"), 0)};
        // The store knows nothing of data.stored until it refreshes, so the folders must be in
        // place before this call. Tests that append a folder later have to refresh again.
        runTask(store.refresh());
        menu.setProjectId(projectA);
    }

    FakeThemeDataStore data;
    BoardService boards;
    ThemeStore store{data, boards};
    FolderPickerMenu menu{store};
};

TEST_F(FolderPickerMenuTest, EntriesFollowTheProjectTheChoiceAndTheOptions)
{
    EXPECT_EQ(titles(menu.entries()), (QStringList{QStringLiteral("🧳 Trips"), QStringLiteral("Work")}));
    menu.setProjectId(QUuid(QStringLiteral("CCCCCCCC-0000-4000-8000-00000000000C")));
    EXPECT_TRUE(menu.entries().isEmpty());

    menu.setProjectId(projectA);
    // With no folder selected, the Unsorted entry is the one that carries the tick.
    menu.setIncludeUnsorted(true);
    EXPECT_EQ(titles(menu.entries()), (QStringList{QStringLiteral("Unsorted ✓"), QStringLiteral("🧳 Trips"), QStringLiteral("Work")}));
    menu.setSelectedThemeId(data.stored[1].id);
    EXPECT_EQ(titles(menu.entries()), (QStringList{QStringLiteral("Unsorted"), QStringLiteral("🧳 Trips"), QStringLiteral("Work ✓")}));
    // A folder of another project is neither listed nor ticked.
    menu.setSelectedThemeId(data.stored[2].id);
    // Unsorted stays unticked as well: a folder is selected, it just is not in this list.
    EXPECT_EQ(titles(menu.entries()), (QStringList{QStringLiteral("Unsorted"), QStringLiteral("🧳 Trips"), QStringLiteral("Work")}));

    QSignalSpy chosen(&menu, &FolderPickerMenu::selected);
    // An empty text is the id of the Unsorted choice, and it is passed on as such instead of being
    // dropped.
    menu.choose(QString());
    menu.choose(upperText(data.stored[0].id));
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][0].toString(), QString());
    EXPECT_EQ(chosen[1][0].toString(), upperText(data.stored[0].id));
}

TEST_F(FolderPickerMenuTest, CreatingAFolder)
{
    QSignalSpy chosen(&menu, &FolderPickerMenu::selected);
    menu.openNewFolder();
    // A name of nothing but white space is no name: nothing reaches the data store, no error is
    // raised, and the field is emptied.
    menu.setNewFolderName(QStringLiteral("  \n "));
    runTask(menu.createFolder());
    EXPECT_TRUE(data.created.isEmpty());
    EXPECT_FALSE(menu.hasCreateError());
    EXPECT_TRUE(menu.newFolderName().isEmpty());

    // The name is trimmed and compared without regard to case, so "  trips " collides with
    // "Trips". The message quotes the trimmed input, not the stored spelling.
    menu.setNewFolderName(QStringLiteral("  trips "));
    runTask(menu.createFolder());
    EXPECT_EQ(menu.createErrorMessage(), QStringLiteral("A folder named \u201Ctrips\u201D already exists in this project."));
    EXPECT_TRUE(chosen.isEmpty());
    menu.dismissError();
    // Opening the prompt again drops the rejected name.
    menu.openNewFolder();
    EXPECT_TRUE(menu.newFolderName().isEmpty());

    menu.setNewFolderName(QStringLiteral(" Ideas"));
    runTask(menu.createFolder());
    // A successful creation reports the new folder through the same signal as a choice from the
    // list.
    ASSERT_EQ(chosen.size(), 1);
    const QString newId = chosen[0][0].toString();
    EXPECT_EQ(newId, QStringLiteral("CCCCCCCC-0000-4000-8000-00000000000C"));
    EXPECT_TRUE(titles(menu.entries()).contains(QStringLiteral("Ideas")));
    // The signal's id text can be handed straight back as the selection, which the tick below
    // confirms.
    menu.setSelectedThemeIdText(newId);
    EXPECT_TRUE(titles(menu.entries()).contains(QStringLiteral("Ideas ✓")));

    // An error of an unexpected kind is shown as the general connection message; its own text,
    // "odd", does not reach the user.
    data.createError = std::make_exception_ptr(std::runtime_error("odd"));
    menu.setNewFolderName(QStringLiteral("Another"));
    runTask(menu.createFolder());
    EXPECT_EQ(menu.createErrorMessage(), QStringLiteral("Couldn't save the folder. Check your connection and try again."));
}

// Loads inline QML that imports the app's module (its types load asynchronously from the resources).
QQuickWindow *loadInModule(QmlHarness &harness, const QByteArray &qml)
{
    // The import path has to be set before the QML is loaded, or the module in the import lines
    // cannot be found.
    harness.engine().addImportPath(QStringLiteral("qrc:/"));
    if (QQuickWindow *window = harness.loadInline(qml))
        return window;
    // A null window here may only mean that the types are still loading. Waiting on the engine's
    // root objects lets the load finish, for up to 5 seconds, and adopt then hands the late window
    // to the harness. If the root is not a window, the cast yields null.
    if (!test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        return nullptr;
    return harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
}

// Goes through the meta-object because itemAt is a method of the QML menu and the test holds it
// only as a QObject. The result stays null when the call fails or the row does not exist.
QQuickItem *menuItemAt(QObject *popup, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// Passes a null root on as null, so a lookup can be chained onto menuItemAt and the outcome
// checked once.
QQuickItem *childNamed(QQuickItem *root, const QString &name)
{
    return root ? root->findChild<QQuickItem *>(name) : nullptr;
}

TEST_F(FolderPickerMenuTest, TheQmlMenuListsEntriesWithTickAndTheCreateItem)
{
    menu.setIncludeUnsorted(true);
    menu.setAllowCreate(true);
    menu.setSelectedThemeId(data.stored[1].id);

    QmlHarness harness;
    QQuickWindow *window = loadInModule(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Folders
        Window {
            width: 420; height: 360; visible: true
            FolderPickerMenu { objectName: "picker"; x: 10; y: 10 }
        }
    )");
    ASSERT_NE(window, nullptr);
    QObject *picker = harness.find(QStringLiteral("picker"));
    ASSERT_NE(picker, nullptr);
    // This window creates its picker without a state, so the state is attached from here, after
    // loading.
    picker->setProperty("menu", QVariant::fromValue<QObject *>(&menu));

    QObject *popup = harness.find(QStringLiteral("folderPickerPopup"));
    ASSERT_NE(popup, nullptr);
    // The click lands 5 pixels inside the button's corner, converted to window coordinates. The
    // popup's opened property turns true only when the opening transition is over, hence the wait.
    QTest::mouseClick(window, Qt::LeftButton, {}, harness.findItem(QStringLiteral("folderPickerButton"))->mapToScene({5, 5}).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }, 2000));

    // Five rows: Unsorted, the two folders, the divider at index 3 and the create item at index 4.
    ASSERT_EQ(popup->property("count").toInt(), 5);
    const QStringList expected{QStringLiteral("Unsorted"), QStringLiteral("🧳 Trips"), QStringLiteral("Work")};
    for (int i = 0; i < 3; ++i) {
        QQuickItem *entry = menuItemAt(popup, i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->property("text").toString(), expected[i]);
        // Row 2 is Work, the folder selected above. The property and the visible tick mark are
        // checked separately, since a row could know it is ticked and not draw it.
        EXPECT_EQ(entry->property("ticked").toBool(), i == 2) << i;
        QQuickItem *tick = childNamed(entry, QStringLiteral("folderEntryTick"));
        ASSERT_NE(tick, nullptr);
        EXPECT_EQ(tick->isVisible(), i == 2);
    }
    QQuickItem *create = menuItemAt(popup, 4);
    EXPECT_EQ(create->objectName(), QStringLiteral("newFolderEntry"));
    EXPECT_EQ(create->property("text").toString(), QStringLiteral("New Folder…"));
    EXPECT_TRUE(create->isVisible());
    harness.saveGrab(QStringLiteral("folder-picker-menu"));

    // Choosing "New Folder…" shows the prompt with an empty name field.
    QMetaObject::invokeMethod(create, "triggered");
    // Triggering the create item must reach the state object and the dialog alike, so both are
    // checked.
    QObject *dialog = harness.find(QStringLiteral("newFolderDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(menu.showingNewFolder());
    EXPECT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }, 2000));
    QObject *field = harness.find(QStringLiteral("newFolderNameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("placeholderText").toString(), QStringLiteral("Folder name"));
    EXPECT_TRUE(field->property("text").toString().isEmpty());
    harness.saveGrab(QStringLiteral("folder-picker-new-folder"));

    // "Create" with a name the project already has closes the prompt and shows the error prompt.
    field->setProperty("text", QStringLiteral(" work "));
    // The name is also given to the state directly, so the result does not depend on how the field
    // passes on text that was set from code.
    menu.setNewFolderName(QStringLiteral(" work "));
    QMetaObject::invokeMethod(harness.find(QStringLiteral("newFolderCreateButton")), "clicked");
    QObject *errorDialog = harness.find(QStringLiteral("createErrorDialog"));
    ASSERT_NE(errorDialog, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return errorDialog->property("opened").toBool(); }, 2000));
    // The visible property stays true during the closing transition, so this needs a wait too.
    EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }, 2000));
    EXPECT_EQ(harness.find(QStringLiteral("createErrorText"))->property("text").toString(),
              QStringLiteral("A folder named \u201Cwork\u201D already exists in this project."));
    harness.saveGrab(QStringLiteral("folder-picker-create-error"));
    // Pressing OK must clear the error in the state, not just hide the dialog, as the check on
    // hasCreateError shows.
    QMetaObject::invokeMethod(harness.find(QStringLiteral("createErrorOkButton")), "clicked");
    EXPECT_TRUE(test::waitUntil([&] { return !errorDialog->property("visible").toBool(); }, 2000));
    EXPECT_FALSE(menu.hasCreateError());

    // Opening the prompt again shows an empty field.
    menu.openNewFolder();
    // The field last held " work ", so an empty text here proves it was reset on reopening.
    EXPECT_TRUE(test::waitUntil([&] { return dialog->property("opened").toBool(); }, 2000));
    EXPECT_TRUE(field->property("text").toString().isEmpty());

    // Without folder creation the divider and the create item are gone.
    menu.setAllowCreate(false);
    // The row is hidden, not removed: the item found earlier is still the one being asked.
    EXPECT_FALSE(create->isVisible());
}

// A name long enough to overflow any menu, with one unbroken run that word wrapping alone cannot break.
const QString longFolderName = QStringLiteral(
    "Quarterly planning and retrospective notes quarterly_planning_retrospective_notes_design_team");

// The QML engine reports a binding loop only as a logged warning, so the captured lines are the
// one place to find it. The LogCapture must exist before the QML is loaded.
bool hasBindingLoop(const LogCapture &log)
{
    return std::any_of(log.lines().cbegin(), log.lines().cend(),
                       [](const QString &line) { return line.contains(QStringLiteral("Binding loop")); });
}

// A popup's rectangle in window coordinates.
QRectF popupRectInWindow(QObject *popup)
{
    // A popup is not an item itself and has no scene position to map. The parent of its content
    // item is the frame that includes padding and background, so that is what gets measured.
    auto *item = popup->property("contentItem").value<QQuickItem *>();
    auto *frame = item ? item->parentItem() : nullptr;
    if (!frame)
        return {};
    return {frame->mapToScene({0, 0}), QSizeF(frame->width(), frame->height())};
}

// Stops at the first clearly coloured pixel. The bottom and right of a QRect are inclusive, hence
// the <= in both loops, and an empty area gives false. The area must lie inside the image.
bool hasColourPixel(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Both limits are on a scale of 0 to 255. Pure red has saturation 255 and passes, a
            // grey has 0 and fails. The brightness limit drops nearly black pixels, where a tiny
            // tint such as (2, 0, 0) already counts as fully saturated.
            if (colour.hsvSaturation() > 120 && colour.value() > 80)
                return true;
        }
    }
    return false;
}

// Uses a store of its own, because the fixture's store has already been refreshed.
TEST_F(FolderPickerMenuTest, PassingTheStateAtCreationLoadsTheFoldersOnce)
{
    FakeThemeDataStore freshData;
    freshData.stored = data.stored;
    // Holding the fetch keeps the first load unfinished while the menu is opened, the moment at
    // which a second request would be easiest to cause.
    freshData.holdFetches = true;
    ThemeStore freshStore{freshData, boards};
    FolderPickerMenu freshMenu{freshStore};
    freshMenu.setProjectId(projectA);

    QmlHarness harness;
    // The context property must exist before loading, so that the picker has its state from the
    // moment it is created, unlike the tests that attach it afterwards.
    harness.engine().rootContext()->setContextProperty(QStringLiteral("pickerState"), &freshMenu);
    ASSERT_NE(loadInModule(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Folders
        Window {
            width: 300; height: 200; visible: true
            FolderPickerMenu { objectName: "picker"; menu: pickerState }
        }
    )"), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(freshData.fetchedFor.size(), 1);

    // Opening the menu does not load again.
    QObject *popup = harness.find(QStringLiteral("folderPickerPopup"));
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "open");
    QCoreApplication::processEvents();
    EXPECT_EQ(freshData.fetchedFor.size(), 1);

    // Lets the held fetch finish. Only now do the folders arrive, which shows that the one request
    // was enough to fill the menu.
    for (const auto &gate : freshData.gates)
        gate->release();
    EXPECT_EQ(titles(freshMenu.entries()), (QStringList{QStringLiteral("🧳 Trips"), QStringLiteral("Work")}));
}

TEST(FolderPickerMenuStateTest, TheStateIsCreatedInQmlOverTheSharedStore)
{
    // No backend: the shared gateway stays idle and signed out.
    qunsetenv(BackendSettings::urlVariable);
    // Both variables are cleared before the QML is loaded, because creating the state there brings
    // in the shared store.
    qunsetenv(BackendSettings::anonKeyVariable);
    QmlHarness harness;
    ASSERT_NE(loadInModule(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Folders
        Window {
            width: 300; height: 200; visible: true
            FolderPickerMenuState {
                id: pickerState
                objectName: "pickerState"
                projectId: "AAAAAAAA-0000-4000-8000-00000000000A"
                includeUnsorted: true
                allowCreate: true
            }
            FolderPickerMenu { objectName: "picker"; menu: pickerState }
        }
    )"), nullptr);
    // The QML type FolderPickerMenuState is the C++ FolderPickerMenu under another name, so this
    // cast succeeds.
    auto *state = qobject_cast<FolderPickerMenu *>(harness.find(QStringLiteral("pickerState")));
    ASSERT_NE(state, nullptr);
    // Compares addresses: the state must use the very same store, not an equal one.
    EXPECT_EQ(&state->store(), &ThemeStore::shared());
    EXPECT_EQ(state->projectId(), projectA);
    EXPECT_TRUE(state->allowCreate());
    // No folders are loaded here, so Unsorted is the only entry, ticked because nothing is
    // selected.
    EXPECT_EQ(titles(state->entries()), QStringList{QStringLiteral("Unsorted ✓")});
    EXPECT_EQ(harness.find(QStringLiteral("picker"))->property("menu").value<QObject *>(), state);
}

TEST_F(FolderPickerMenuTest, TheOpenMenuLinesUpTitlesAndElidesLongNames)
{
    // Sort order 2 places the long name after Work, at row 3 of the menu. The divider moves to row
    // 4 and the create item to row 5, which makes six rows.
    data.stored.append(folder(4, projectA, longFolderName, 2));
    runTask(store.refresh());
    menu.setIncludeUnsorted(true);
    menu.setAllowCreate(true);
    menu.setSelectedThemeId(data.stored[1].id);

    LogCapture log;
    QmlHarness harness;
    QQuickWindow *window = loadInModule(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Folders
        Window {
            width: 460; height: 380; visible: true
            FolderPickerMenu { objectName: "picker"; x: 10; y: 10 }
        }
    )");
    ASSERT_NE(window, nullptr);
    harness.find(QStringLiteral("picker"))->setProperty("menu", QVariant::fromValue<QObject *>(&menu));

    // The closed control shows a disclosure chevron beside its label.
    QQuickItem *button = harness.findItem(QStringLiteral("folderPickerButton"));
    QQuickItem *chevron = harness.findItem(QStringLiteral("folderPickerChevron"));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(chevron, nullptr);
    if (chevron) {
        EXPECT_TRUE(chevron->isVisible());
        EXPECT_TRUE(SymbolCatalog::knows(chevron->property("name").toString()));
        // The chevron's rectangle is taken in the button's coordinates, so the containment check
        // holds wherever the picker is placed.
        const QRectF chevronRect(chevron->mapToItem(button, {0, 0}), QSizeF(chevron->width(), chevron->height()));
        EXPECT_TRUE(QRectF(0, 0, button->width(), button->height()).contains(chevronRect));
    }
    harness.saveGrab(QStringLiteral("folder-picker-closed"));

    QObject *popup = harness.find(QStringLiteral("folderPickerPopup"));
    ASSERT_NE(popup, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene({5, 5}).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }, 2000));
    ASSERT_EQ(popup->property("count").toInt(), 6);

    // Every title starts at the same x, whether its row carries the tick, the create symbol or nothing.
    std::optional<qreal> titleX;
    // Row 4 is left out because the divider has no title.
    for (int index : {0, 1, 2, 3, 5}) {
        QQuickItem *title = childNamed(menuItemAt(popup, index), QStringLiteral("folderEntryTitle"));
        ASSERT_NE(title, nullptr) << index;
        const qreal x = title->mapToScene({0, 0}).x();
        // The first row sets the reference, and the others are compared with it.
        if (!titleX)
            titleX = x;
        EXPECT_DOUBLE_EQ(x, *titleX) << index;
    }

    // The long name is cut with "…" inside the menu, and the menu stays inside the window.
    const QRectF menuRect = popupRectInWindow(popup);
    EXPECT_LE(menuRect.right(), window->width());
    QQuickItem *longTitle = childNamed(menuItemAt(popup, 3), QStringLiteral("folderEntryTitle"));
    // Eliding changes only what is drawn. The text property keeps the full name, so truncated is
    // what tells that it was cut.
    EXPECT_EQ(longTitle->property("text").toString(), longFolderName);
    EXPECT_TRUE(longTitle->property("truncated").toBool());
    EXPECT_LE(longTitle->mapToScene({longTitle->width(), 0}).x(), menuRect.right());
    // The short name must stay whole; otherwise a menu that is too narrow for everything would
    // pass.
    EXPECT_FALSE(childNamed(menuItemAt(popup, 2), QStringLiteral("folderEntryTitle"))->property("truncated").toBool());

    // The emoji of a folder name is drawn in colour, not as a box.
    QQuickItem *emojiTitle = childNamed(menuItemAt(popup, 1), QStringLiteral("folderEntryTitle"));
    const QImage picture = harness.grab();
    // The emoji opens the title, so a square as high as the title at its left end covers it. The
    // rectangle is rounded outwards and then clipped to the picture, which keeps the pixel reads
    // in range.
    const QRect emojiArea = QRectF(emojiTitle->mapToScene({0, 0}), QSizeF(emojiTitle->height(), emojiTitle->height()))
                                .toAlignedRect()
                                .intersected(picture.rect());
    EXPECT_TRUE(hasColourPixel(picture, emojiArea));
    harness.saveGrab(QStringLiteral("folder-picker-menu-long-names"));
    EXPECT_FALSE(hasBindingLoop(log)) << log.lines().join(u'\n').toStdString();
}

TEST_F(FolderPickerMenuTest, ThePromptsWrapLongTextInsideTheWindow)
{
    data.stored.append(folder(4, projectA, longFolderName, 2));
    runTask(store.refresh());
    menu.setAllowCreate(true);

    LogCapture log;
    QmlHarness harness;
    QQuickWindow *window = loadInModule(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Folders
        Window {
            width: 460; height: 380; visible: true
            FolderPickerMenu { objectName: "picker"; x: 10; y: 10 }
        }
    )");
    ASSERT_NE(window, nullptr);
    harness.find(QStringLiteral("picker"))->setProperty("menu", QVariant::fromValue<QObject *>(&menu));
    const QRectF windowRect(0, 0, window->width(), window->height());

    menu.openNewFolder();
    QObject *prompt = harness.find(QStringLiteral("newFolderDialog"));
    ASSERT_NE(prompt, nullptr);
    // The frame is measured only after the opening transition, when its size and place have
    // settled.
    ASSERT_TRUE(test::waitUntil([&] { return prompt->property("opened").toBool(); }, 2000));
    EXPECT_TRUE(windowRect.contains(popupRectInWindow(prompt)));
    harness.saveGrab(QStringLiteral("folder-picker-new-folder-prompt"));

    // The long name is taken: the error prompt wraps the message within the window.
    menu.setNewFolderName(longFolderName);
    // Unlike createFolder, this gives the test no task to run to its end, so the outcome is
    // awaited through the two dialogs.
    menu.create();
    QObject *errorPrompt = harness.find(QStringLiteral("createErrorDialog"));
    ASSERT_NE(errorPrompt, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return errorPrompt->property("opened").toBool(); }, 2000));
    ASSERT_TRUE(test::waitUntil([&] { return !prompt->property("visible").toBool(); }, 2000));
    QQuickItem *message = harness.findItem(QStringLiteral("createErrorText"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(),
              QStringLiteral("A folder named \u201C%1\u201D already exists in this project.").arg(longFolderName));
    // More than two lines shows that the message really wrapped.
    EXPECT_GT(message->property("lineCount").toInt(), 2);
    const QRectF promptRect = popupRectInWindow(errorPrompt);
    EXPECT_TRUE(windowRect.contains(promptRect));
    // The width of the laid-out text may not exceed the item. This is the check that the unbroken
    // run in the name would fail if only spaces allowed a line break.
    EXPECT_LE(message->property("contentWidth").toReal(), message->width());
    EXPECT_LE(message->mapToScene({message->width(), 0}).x(), promptRect.right());
    harness.saveGrab(QStringLiteral("folder-picker-create-error-long"));
    EXPECT_FALSE(hasBindingLoop(log)) << log.lines().join(u'\n').toStdString();
}

TEST(SymbolTest, KnownNamesDrawGlyphsAndUnknownNamesAVisibleFallback)
{
    for (const char *name : {"checkmark", "folder.badge.plus", "chevron.down"})
        EXPECT_TRUE(SymbolCatalog::knows(QString::fromUtf8(name))) << name;

    QmlHarness harness;
    QQuickWindow *window = loadInModule(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Components
        Window {
            width: 100; height: 60; visible: true
            Row {
                Symbol { objectName: "known"; name: "checkmark"; size: 24 }
                Symbol { objectName: "unknown"; name: "no.such.symbol"; size: 24 }
            }
        }
    )");
    ASSERT_NE(window, nullptr);
    QQuickItem *known = harness.findItem(QStringLiteral("known"));
    QQuickItem *unknown = harness.findItem(QStringLiteral("unknown"));
    // Both items must exist before their children are looked up below.
    ASSERT_TRUE(known && unknown);
    EXPECT_TRUE(childNamed(known, QStringLiteral("symbolGlyph"))->isVisible());
    EXPECT_EQ(childNamed(known, QStringLiteral("symbolGlyph"))->property("text").toString(), QString(QChar(0xE5CA)));
    // Glyph and fallback exclude each other: a known name shows the first, an unknown name the
    // second, so a mistyped name is never a blank spot.
    EXPECT_FALSE(childNamed(known, QStringLiteral("symbolFallback"))->isVisible());
    EXPECT_TRUE(childNamed(unknown, QStringLiteral("symbolFallback"))->isVisible());
    EXPECT_FALSE(childNamed(unknown, QStringLiteral("symbolGlyph"))->isVisible());
    harness.saveGrab(QStringLiteral("symbols"));
}

} // namespace
} // namespace quorvel::test
