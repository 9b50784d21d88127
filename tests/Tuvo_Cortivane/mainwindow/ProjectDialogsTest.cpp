/*
 * Exercises the dialogs object of a RootViewState and the sidebar's project model over the
 * scripted projects and the in-memory folder store, without a window. A dialog test opens a dialog
 * by a project's id text, fills it, confirms, and then reads the dialog's flags, the requests the
 * fakes recorded and the root's selection. Folder creation finishes through queued work, so the
 * tests that send a create call settle() before they look at its outcome. The model test drives
 * the same fakes and checks rows and the empty text after each published list or folder refresh.
 */
#include "RootViewFixture.h"

#include "ProjectDialogs.h"
#include "SidebarProjectsModel.h"

#include "support/UuidText.h"

#include <QtTest/QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

using Kind = SidebarRoute::Kind;

const Project dialogAtlas = makeProject(u"Atlas"_s, u"🗺️"_s, "11111111-1111-4111-8111-111111111111");
const Project dialogBorealis = makeProject(u"Borealis"_s, u"🌌"_s, "22222222-2222-4222-8222-222222222222");

class ProjectDialogsTest : public RootViewTest
{
protected:
    ProjectDialogsTest()
    {
        // Published before the root is made, so the root starts over a list that already holds
        // both projects.
        projects.publish({dialogAtlas, dialogBorealis});
        root = makeRoot();
        // Borrowed from the root and not deleted here; it is of use as long as `root` lives.
        dialogs = root->dialogs();
    }

    // The callbacks makeRoot() hands over capture the rig, which is a base of this class. Members
    // go before bases, so the root is gone before what those callbacks read.
    std::unique_ptr<RootViewState> root;
    ProjectDialogs *dialogs = nullptr;
};

TEST_F(ProjectDialogsTest, aBlankNameCreatesNothingAndTheFieldStartsEmptyNextTime)
{
    dialogs->openNewFolderForProject(upperText(dialogAtlas.id));
    EXPECT_EQ(dialogs->newFolderMessage(), u"Create a folder in “Atlas”."_s);
    // Spaces, a newline and a tab: a name of white space counts as blank, so confirming closes the
    // dialog with neither a request nor an error.
    dialogs->setNewFolderName(u"  \n\t "_s);
    dialogs->createFolder();
    EXPECT_FALSE(dialogs->newFolderOpen());
    EXPECT_TRUE(themeData.created.isEmpty());
    EXPECT_FALSE(dialogs->folderErrorOpen());
    // Opening again must not bring back the white space typed before.
    dialogs->openNewFolderForProject(upperText(dialogAtlas.id));
    EXPECT_EQ(dialogs->newFolderName(), QString());

    // Cancelling clears the field at once, so it is read here without opening the dialog a second
    // time.
    dialogs->setNewFolderName(u"draft"_s);
    dialogs->cancelNewFolder();
    EXPECT_FALSE(dialogs->newFolderOpen());
    EXPECT_EQ(dialogs->newFolderName(), QString());
    EXPECT_TRUE(themeData.created.isEmpty());
}

TEST_F(ProjectDialogsTest, aCreatedFolderIsSelectedUnderItsProject)
{
    dialogs->openNewFolderForProject(upperText(dialogBorealis.id));
    dialogs->setNewFolderName(u"  Field notes 🌿 \n"_s);
    dialogs->createFolder();
    // Runs the event loop so the create can finish and its reply can route before the checks
    // below.
    settle();
    ASSERT_EQ(themeData.created.size(), 1);
    // White space goes from both ends, while the inner spaces and the emoji stay.
    EXPECT_EQ(themeData.created.first().name, u"Field notes 🌿"_s);
    EXPECT_EQ(themeData.created.first().projectId, dialogBorealis.id);
    EXPECT_FALSE(themeData.created.first().emoji);
    const QUuid folderId = *parseUuidText(u"CCCCCCCC-0000-4000-8000-00000000000C"_s);
    EXPECT_EQ(root->selection(), SidebarRoute::forTheme(dialogBorealis.id, folderId));
    // A folder's route shows its project's screen; the folder is told apart by the selection
    // alone.
    EXPECT_EQ(root->detailScreen(), u"project"_s);
}

TEST_F(ProjectDialogsTest, aFailedCreationRaisesTheStoresSentence)
{
    // The stored folder must be in the store before the loop, since the first case is a clash with
    // it. “ideas” against “Ideas” shows that the comparison ignores case, while the sentence
    // quotes the name as typed.
    themeData.stored = {makeFolder(u"Ideas"_s, std::nullopt, "AAAAAAAA-0000-4000-8000-00000000000A", dialogAtlas.id)};
    runTask(themes.refresh());
    const struct
    {
        const char *what;
        std::exception_ptr error;
        QString name;
        QString message;
    } cases[] = {
        {"duplicate", nullptr, u"ideas"_s, u"A folder named “ideas” already exists in this project."_s},
        {"the backend failing", std::make_exception_ptr(std::runtime_error("boom")), u"Later"_s,
         u"Couldn't save the folder. Check your connection and try again."_s},
    };
    for (const auto &c : cases) {
        // Null in the first case, so its sentence comes from the clash of names and not from a
        // scripted failure.
        themeData.createError = c.error;
        dialogs->openNewFolderForProject(upperText(dialogAtlas.id));
        dialogs->setNewFolderName(c.name);
        dialogs->createFolder();
        settle();
        EXPECT_TRUE(dialogs->folderErrorOpen()) << c.what;
        EXPECT_EQ(dialogs->folderErrorMessage(), c.message) << c.what;
        dialogs->dismissFolderError();
        EXPECT_FALSE(dialogs->folderErrorOpen()) << c.what;
        EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::dashboard)) << c.what;
    }
}

// The reply to a folder made by the previous account routes nothing and raises nothing for the new one.
TEST_F(ProjectDialogsTest, aLateCreateFolderReplyAfterAnAccountSwitchIsDropped)
{
    // Each pass switches to an id not signed in before; signing in the same account twice would be
    // no switch.
    const QString nextAccount[] = {u"2B5A1C9E-0000-4000-8000-0000000000B2"_s, u"2B5A1C9E-0000-4000-8000-0000000000C3"_s};
    for (const bool fails : {false, true}) {
        projects.publish({dialogAtlas, dialogBorealis});
        themeData.holdCreates = true;
        themeData.createError = fails ? std::make_exception_ptr(std::runtime_error("boom")) : nullptr;
        dialogs->openNewFolderForProject(upperText(dialogAtlas.id));
        dialogs->setNewFolderName(fails ? u"Later"_s : u"Field notes"_s);
        dialogs->createFolder();
        settle();
        // One gate means the create has reached the store and waits there, so the switch below
        // really happens before the reply. takeFirst() empties the list again for the next pass.
        ASSERT_EQ(themeData.gates.size(), 1);

        signIn(nextAccount[fails ? 1 : 0]);
        settle();
        // Read after the switch, as the switch may itself move the selection; only what the late
        // reply adds is of interest.
        const auto selectionAfterSwitch = root->selection();
        themeData.gates.takeFirst()->release();
        settle();
        EXPECT_EQ(root->selection(), selectionAfterSwitch) << (fails ? "failing" : "succeeding");
        EXPECT_NE(root->selection(), SidebarRoute::forTheme(dialogAtlas.id, *parseUuidText(u"CCCCCCCC-0000-4000-8000-00000000000C"_s)));
        EXPECT_FALSE(dialogs->folderErrorOpen()) << (fails ? "failing" : "succeeding");
        themeData.holdCreates = false;
        themeData.createError = nullptr;
    }
}

TEST_F(ProjectDialogsTest, deletingTheShownProjectGoesToTheDashboardOnceTheBackendConfirms)
{
    const QUuid folder = *parseUuidText(u"AAAAAAAA-0000-4000-8000-00000000000A"_s);
    // `shown` is the selection before the delete and `after` the one expected once the reply is
    // in. Deleting Atlas leaves both its own page and its folder's page for the dashboard; a
    // selection in Borealis, or a refused delete, stays.
    const struct
    {
        const char *what;
        std::optional<SidebarRoute> shown;
        Project deleted;
        bool succeeds;
        std::optional<SidebarRoute> after;
    } cases[] = {
        {"its folder", SidebarRoute::forTheme(dialogAtlas.id, folder), dialogAtlas, true, SidebarRoute::fixed(Kind::dashboard)},
        {"the project", SidebarRoute::forProject(dialogAtlas.id), dialogAtlas, true, SidebarRoute::fixed(Kind::dashboard)},
        {"another project", SidebarRoute::forProject(dialogBorealis.id), dialogAtlas, true,
         SidebarRoute::forProject(dialogBorealis.id)},
        {"a refused delete", SidebarRoute::forProject(dialogAtlas.id), dialogAtlas, false, SidebarRoute::forProject(dialogAtlas.id)},
    };
    for (const auto &c : cases) {
        projects.publish({dialogAtlas, dialogBorealis});
        projects.deleteSucceeds = c.succeeds;
        projects.holdDeletes = true;
        // A new gate for each case, so the release of the last one cannot let this delete through
        // early.
        projects.deleteGate = Gate();
        root->setSelection(c.shown);
        dialogs->askToDeleteProject(upperText(c.deleted.id));
        EXPECT_EQ(dialogs->deleteMessage(),
                  u"“"_s + c.deleted.name
                      + u"” will be deleted. Entries and tasks keep their content — they just lose the project link."_s);
        dialogs->deleteProject();
        EXPECT_FALSE(dialogs->deleteConfirmationOpen()) << c.what;
        EXPECT_EQ(root->selection(), c.shown) << c.what << ": nothing moves before the backend answers";
        // No settle() follows: the held delete is expected to resume, drop the project and route
        // within release() itself.
        projects.deleteGate.release();
        EXPECT_EQ(projects.deletes.last(), c.deleted.id);
        EXPECT_EQ(root->selection(), c.after) << c.what;
    }
    dialogs->askToDeleteProject(upperText(dialogBorealis.id));
    dialogs->cancelDelete();
    EXPECT_FALSE(dialogs->deleteConfirmationOpen());
    // One request for each of the four cases above; the cancelled question adds none.
    EXPECT_EQ(projects.deletes.size(), 4);
}

TEST_F(ProjectDialogsTest, aSavedNewProjectIsSelectedAndAnEditedOneIsNot)
{
    dialogs->createProject();
    EXPECT_TRUE(dialogs->projectEditorCreates());
    // This id is not in the published list, so selecting a new project does not wait for the list
    // to hold it.
    dialogs->projectEditorSaved(u"33333333-3333-4333-8333-333333333333"_s);
    EXPECT_EQ(root->selection(), SidebarRoute::forProject(*parseUuidText(u"33333333-3333-4333-8333-333333333333"_s)));
    dialogs->setProjectEditorOpen(false);
    EXPECT_FALSE(dialogs->projectEditorOpen());

    // Another page first, so that a jump to the edited project would show.
    root->selectFixed(u"ask"_s);
    dialogs->editProject(upperText(dialogBorealis.id));
    EXPECT_EQ(dialogs->projectEditorProjectName(), u"Borealis"_s);
    dialogs->projectEditorSaved(upperText(dialogBorealis.id));
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::ask));
    // Writing true through a presentation binding changes nothing.
    dialogs->setProjectEditorOpen(false);
    dialogs->setProjectEditorOpen(true);
    dialogs->setNewFolderOpen(true);
    EXPECT_FALSE(dialogs->projectEditorOpen());
    EXPECT_FALSE(dialogs->newFolderOpen());
}

using SidebarProjects = RootViewTest;

TEST_F(SidebarProjects, followsTheListAndTheFoldersByProject)
{
    SidebarProjectsModel model(projects, themes);
    // Checks the model's signals against its rows through all the changes below; in Fatal mode a
    // mismatch ends the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.emptyText(), u"No projects"_s);
    projects.holdLoads = true;
    // The task starts at once and stops at the gate, so the loading flag is already set when this
    // returns.
    auto load = projects.load();
    EXPECT_EQ(model.emptyText(), u"Loading…"_s);
    // Can be set while the load is held, because load() reads it after the gate.
    projects.loadedList = QList<Project>{dialogAtlas, dialogBorealis};
    projects.loadGate.release();
    runTask(std::move(load));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.emptyText(), QString());
    EXPECT_EQ(model.data(model.index(0), SidebarProjectsModel::NameRole), u"Atlas"_s);
    EXPECT_TRUE(model.data(model.index(0), SidebarProjectsModel::FoldersRole).toList().isEmpty());

    themeData.stored = {makeFolder(u"Ideas"_s, std::nullopt, "AAAAAAAA-0000-4000-8000-00000000000A", dialogAtlas.id),
                        makeFolder(u"Trips"_s, u"✈️"_s, "AAAAAAAA-0000-4000-8000-00000000000B", dialogAtlas.id)};
    runTask(themes.refresh());
    const QVariantList folders = model.data(model.index(0), SidebarProjectsModel::FoldersRole).toList();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders.at(1).toMap().value(u"emoji"_s), u"✈️"_s);
    EXPECT_EQ(folders.at(0).toMap().value(u"emoji"_s), QString());

    const Project charon = makeProject(u"Charon"_s, u"🛶"_s, "33333333-3333-4333-8333-333333333333");
    // One change that inserts Charon, moves Borealis up and moves Atlas from row 0 to row 2.
    projects.publish({dialogBorealis, charon, dialogAtlas});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0), SidebarProjectsModel::ProjectIdRole), upperText(dialogBorealis.id));
    EXPECT_EQ(model.data(model.index(2), SidebarProjectsModel::NameRole), u"Atlas"_s);
    themeData.stored.clear();
    runTask(themes.refresh());
    EXPECT_TRUE(model.data(model.index(2), SidebarProjectsModel::FoldersRole).toList().isEmpty())
        << "a project whose folders are gone is a plain row again";
    // A project sent twice, then a change that removes, moves and drops the repeat at once.
    projects.publish({dialogBorealis, dialogAtlas, charon, dialogAtlas});
    // Rows follow entries, not ids: Atlas sent twice takes two of the four rows.
    EXPECT_EQ(model.rowCount(), 4);
    projects.publish({dialogAtlas, dialogBorealis});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), SidebarProjectsModel::NameRole), u"Atlas"_s);
    EXPECT_EQ(model.data(model.index(1), SidebarProjectsModel::NameRole), u"Borealis"_s);
    projects.publish({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.emptyText(), u"No projects"_s);

    // A failed load never says there are none.
    projects.holdLoads = false;
    // With nothing to publish a load keeps the list, here the empty one. The text then depends on
    // the failure flag alone, and the next good load clears it.
    projects.loadedList.reset();
    projects.failLoads = true;
    runTask(projects.load());
    EXPECT_EQ(model.emptyText(), u"Couldn't load projects"_s);
    projects.failLoads = false;
    runTask(projects.load());
    EXPECT_EQ(model.emptyText(), u"No projects"_s);
}

} // namespace
