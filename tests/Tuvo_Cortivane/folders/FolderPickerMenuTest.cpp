#include "FakeThemeDataStore.h"
#include "QmlHarness.h"
#include "TaskRunner.h"

#include "boards/BoardService.h"
#include "folders/FolderPickerMenu.h"
#include "folders/ThemeStore.h"
#include "support/UuidText.h"
#include "SymbolCatalog.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

const QUuid projectA(QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000A"));
const QUuid projectB(QStringLiteral("BBBBBBBB-0000-4000-8000-00000000000B"));

ThemeSummary folder(int index, std::optional<QUuid> project, const QString &name, qint64 sortOrder,
                    std::optional<QString> emoji = std::nullopt)
{
    return {QUuid(QStringLiteral("%1-0000-4000-8000-0000000000F0").arg(index, 8, 10, QLatin1Char('0'))), project, name,
            emoji, sortOrder};
}

QStringList titles(const QVariantList &entries)
{
    QStringList result;
    for (const QVariant &entry : entries)
        result.append(entry.toMap().value(QStringLiteral("title")).toString() +
                      (entry.toMap().value(QStringLiteral("ticked")).toBool() ? QStringLiteral(" ✓") : QString()));
    return result;
}

class FolderPickerMenuTest : public ::testing::Test
{
protected:
    FolderPickerMenuTest()
    {
        data.stored = {folder(1, projectA, QStringLiteral("Trips"), 0, QStringLiteral("🧳")),
                       folder(2, projectA, QStringLiteral("Work"), 1), folder(3, projectB, QStringLiteral("Other"), 0)};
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
    menu.setIncludeUnsorted(true);
    EXPECT_EQ(titles(menu.entries()), (QStringList{QStringLiteral("Unsorted ✓"), QStringLiteral("🧳 Trips"), QStringLiteral("Work")}));
    menu.setSelectedThemeId(data.stored[1].id);
    EXPECT_EQ(titles(menu.entries()), (QStringList{QStringLiteral("Unsorted"), QStringLiteral("🧳 Trips"), QStringLiteral("Work ✓")}));
    // A folder of another project is neither listed nor ticked.
    menu.setSelectedThemeId(data.stored[2].id);
    EXPECT_EQ(titles(menu.entries()), (QStringList{QStringLiteral("Unsorted"), QStringLiteral("🧳 Trips"), QStringLiteral("Work")}));

    QSignalSpy chosen(&menu, &FolderPickerMenu::selected);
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
    menu.setNewFolderName(QStringLiteral("  \n "));
    runTask(menu.createFolder());
    EXPECT_TRUE(data.created.isEmpty());
    EXPECT_FALSE(menu.hasCreateError());
    EXPECT_TRUE(menu.newFolderName().isEmpty());

    menu.setNewFolderName(QStringLiteral("  trips "));
    runTask(menu.createFolder());
    EXPECT_EQ(menu.createErrorMessage(), QStringLiteral("A folder named \u201Ctrips\u201D already exists in this project."));
    EXPECT_TRUE(chosen.isEmpty());
    menu.dismissError();
    menu.openNewFolder();
    EXPECT_TRUE(menu.newFolderName().isEmpty());

    menu.setNewFolderName(QStringLiteral(" Ideas"));
    runTask(menu.createFolder());
    ASSERT_EQ(chosen.size(), 1);
    const QString newId = chosen[0][0].toString();
    EXPECT_EQ(newId, QStringLiteral("CCCCCCCC-0000-4000-8000-00000000000C"));
    EXPECT_TRUE(titles(menu.entries()).contains(QStringLiteral("Ideas")));
    menu.setSelectedThemeIdText(newId);
    EXPECT_TRUE(titles(menu.entries()).contains(QStringLiteral("Ideas ✓")));

    data.createError = std::make_exception_ptr(std::runtime_error("odd"));
    menu.setNewFolderName(QStringLiteral("Another"));
    runTask(menu.createFolder());
    EXPECT_EQ(menu.createErrorMessage(), QStringLiteral("Couldn't save the folder. Check your connection and try again."));
}

// Loads inline QML that imports the app's module (its types load asynchronously from the resources).
QQuickWindow *loadInModule(QmlHarness &harness, const QByteArray &qml)
{
    harness.engine().addImportPath(QStringLiteral("qrc:/"));
    if (QQuickWindow *window = harness.loadInline(qml))
        return window;
    if (!QTest::qWaitFor([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
        return nullptr;
    return harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
}

QQuickItem *menuItemAt(QObject *popup, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(popup, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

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
        Window {
            width: 420; height: 360; visible: true
            FolderPickerMenu { objectName: "picker"; x: 10; y: 10 }
        }
    )");
    ASSERT_NE(window, nullptr);
    QObject *picker = harness.find(QStringLiteral("picker"));
    ASSERT_NE(picker, nullptr);
    picker->setProperty("menu", QVariant::fromValue<QObject *>(&menu));

    QObject *popup = harness.find(QStringLiteral("folderPickerPopup"));
    ASSERT_NE(popup, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, harness.findItem(QStringLiteral("folderPickerButton"))->mapToScene({5, 5}).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 2000));

    ASSERT_EQ(popup->property("count").toInt(), 5);
    const QStringList expected{QStringLiteral("Unsorted"), QStringLiteral("🧳 Trips"), QStringLiteral("Work")};
    for (int i = 0; i < 3; ++i) {
        QQuickItem *entry = menuItemAt(popup, i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->property("text").toString(), expected[i]);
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
    QObject *dialog = harness.find(QStringLiteral("newFolderDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(menu.showingNewFolder());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 2000));
    QObject *field = harness.find(QStringLiteral("newFolderNameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("placeholderText").toString(), QStringLiteral("Folder name"));
    EXPECT_TRUE(field->property("text").toString().isEmpty());
    harness.saveGrab(QStringLiteral("folder-picker-new-folder"));

    // "Create" with a name the project already has closes the prompt and shows the error prompt.
    field->setProperty("text", QStringLiteral(" work "));
    menu.setNewFolderName(QStringLiteral(" work "));
    QMetaObject::invokeMethod(harness.find(QStringLiteral("newFolderCreateButton")), "clicked");
    QObject *errorDialog = harness.find(QStringLiteral("createErrorDialog"));
    ASSERT_NE(errorDialog, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return errorDialog->property("opened").toBool(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 2000));
    EXPECT_EQ(harness.find(QStringLiteral("createErrorText"))->property("text").toString(),
              QStringLiteral("A folder named \u201Cwork\u201D already exists in this project."));
    harness.saveGrab(QStringLiteral("folder-picker-create-error"));
    QMetaObject::invokeMethod(harness.find(QStringLiteral("createErrorOkButton")), "clicked");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errorDialog->property("visible").toBool(); }, 2000));
    EXPECT_FALSE(menu.hasCreateError());

    // Opening the prompt again shows an empty field.
    menu.openNewFolder();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 2000));
    EXPECT_TRUE(field->property("text").toString().isEmpty());

    // Without folder creation the divider and the create item are gone.
    menu.setAllowCreate(false);
    EXPECT_FALSE(create->isVisible());
}

TEST(SymbolTest, KnownNamesDrawGlyphsAndUnknownNamesAVisibleFallback)
{
    for (const char *name : {"checkmark", "folder.badge.plus"})
        EXPECT_TRUE(SymbolCatalog::knows(QString::fromUtf8(name))) << name;

    QmlHarness harness;
    QQuickWindow *window = loadInModule(harness, R"(
        import QtQuick
        import TuvoCortivane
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
    ASSERT_TRUE(known && unknown);
    EXPECT_TRUE(childNamed(known, QStringLiteral("symbolGlyph"))->isVisible());
    EXPECT_EQ(childNamed(known, QStringLiteral("symbolGlyph"))->property("text").toString(), QString(QChar(0xE5CA)));
    EXPECT_FALSE(childNamed(known, QStringLiteral("symbolFallback"))->isVisible());
    EXPECT_TRUE(childNamed(unknown, QStringLiteral("symbolFallback"))->isVisible());
    EXPECT_FALSE(childNamed(unknown, QStringLiteral("symbolGlyph"))->isVisible());
    harness.saveGrab(QStringLiteral("symbols"));
}

} // namespace
} // namespace quorvel::test
