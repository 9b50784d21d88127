/*
 * Tests sharing a project with connected people, from the decoded person rows up to the rendered
 * dialog. The fixture signs in, gives the sheet state a project and scripts two reads, the
 * account's connections and the people who already have the project; the sheet offers the first
 * group minus the second. Sharing and removing send a request and then read access again, so a
 * test scripts the next access reply before it triggers the change. Waiting for the loading flag
 * or the busy ids to clear comes before any look at the rows.
 */
#include "EventWait.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"

#include "ShareProjectSheetState.h"
#include "people/ProjectCollaborator.h"
#include "sharing/CollaborationService.h"
#include "support/BackendDates.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace share_project {

using Json = nlohmann::ordered_json;
const QByteArray connectionsPath = "/rest/v1/rpc/get_collaborators";
const QByteArray projectPeoplePath = "/rest/v1/rpc/get_project_collaborators";
const QByteArray projectSharesPath = "/rest/v1/shared_projects";
// Lower case here, while the requests are expected to carry these ids in upper case.
const char *bobId = "22222222-0000-4000-8000-0000000000bb";
const char *cyId = "33333333-0000-4000-8000-0000000000cc";
const char *dotId = "44444444-0000-4000-8000-0000000000dd";

// The number supplies the last digit of the connection's UUID, so it must be a single hex digit
// and differ between rows. Name and email are Json so that a case can pass null.
Json connection(const char *number, const char *userId, Json fullName, Json email)
{
    return {{"connection_id", std::string("99999999-0000-4000-8000-00000000000") + number},
            {"collaborator_id", userId}, {"email", email}, {"full_name", fullName}, {"username", nullptr},
            {"avatar_url", nullptr}, {"connected_at", "2026-02-01T08:00:00Z"}};
}

// One person who already has the project. The email is null, so the name comes from fullName
// alone.
Json access(const char *userId, Json fullName, const char *permission)
{
    return {{"collaborator_id", userId}, {"email", nullptr}, {"full_name", fullName},
            {"shared_at", "2026-03-01T10:00:00Z"}, {"permissions", permission}};
}

// The name falls back from the full name to the username with an @, then to "Unknown". Initials
// come from the first two words, so "ada byron lovelace" gives AB, or from the first two letters
// of a single word; the @ is left out, so "@adal" gives AD.
TEST(ProjectCollaboratorTest, NamesAndInitials)
{
    const struct
    {
        Json row;
        const char16_t *name;
        const char16_t *initials;
    } cases[] = {
        {access(bobId, nullptr, "read_only"), u"Unknown", u"??"},
        {access(bobId, "ada", "read_only"), u"ada", u"AD"},
        {access(bobId, "ada byron lovelace", "read_only"), u"ada byron lovelace", u"AB"},
        {Json{{"collaborator_id", bobId}, {"username", "adal"}, {"shared_at", "2026-03-01T10:00:00Z"},
              {"permissions", "full_access"}},
         u"@adal", u"AD"},
    };
    for (const auto &c : cases) {
        const ProjectCollaborator person =
            ProjectCollaborator::fromJson(c.row, JsonOptions::withDates(BackendDates::strategy()));
        EXPECT_EQ(person.displayName(), QString::fromUtf16(c.name)) << c.row.dump();
        EXPECT_EQ(person.initials(), QString::fromUtf16(c.initials)) << c.row.dump();
    }
}

class ShareProjectSheetTest : public SignedInGatewayTest
{
protected:
    // The project is set before any test starts a load, since the access request carries its id.
    ShareProjectSheetTest()
    {
        signIn();
        Project project;
        project.id = QUuid::fromString(u"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30");
        project.name = u"Garden shed"_s;
        project.emoji = u"🏡"_s;
        sheet.setProject(project);
    }

    // Serving again replaces the earlier reply for that path, which the tests use to change the
    // backend between steps.
    void serveConnections(Json rows) { backend.on("POST", connectionsPath, ScriptedReply::json(200, rows)); }
    void serveAccess(Json rows) { backend.on("POST", projectPeoplePath, ScriptedReply::json(200, rows)); }
    // Flattens each row to "name / detail", plus " (busy)" while a request for that person runs.
    // An empty detail still leaves the separator, as in "Cy / ".
    static QStringList names(const QVariantList &rows)
    {
        QStringList out;
        for (const QVariant &row : rows) {
            const QVariantMap map = row.toMap();
            out.append(map.value(u"name"_s).toString() + u" / "_s + map.value(u"detail"_s).toString() +
                       (map.value(u"busy"_s).toBool() ? u" (busy)"_s : QString()));
        }
        return out;
    }
    bool waitLoaded() { return waitUntil([&] { return !sheet.isLoading(); }, 10000); }
    // A person stays busy until the request and the access read after it are done, so the rows are
    // current once this returns true.
    bool waitIdle() { return waitUntil([&] { return sheet.busyIds().isEmpty(); }, 10000); }

    // Declared before the sheet, which keeps a pointer to it and must be destroyed first.
    CollaborationService collaboration{service};
    ShareProjectSheetState sheet{&collaboration};
};

// People are matched by id. Someone with access but no connection, like Dot, shows up as shared
// with and removes nobody from the candidates; someone with access in an account without
// connections leaves hasConnections false.
TEST_F(ShareProjectSheetTest, CandidatesLeaveOutThePeopleWhoHaveTheProject)
{
    const Json bob = connection("1", bobId, "Bob Stone", "bob@example.com");
    const Json cy = connection("2", cyId, "Cy", "");
    const struct
    {
        Json connections;
        Json current;
        QStringList candidates;
        bool connected;
    } cases[] = {
        {Json::array(), Json::array(), {}, false},
        {Json::array(), Json::array({access(cyId, "Cy", "can_edit")}), {}, false},
        {Json::array({bob, cy}), Json::array({access(cyId, "Cy", "can_edit")}), {u"Bob Stone / bob@example.com"_s}, true},
        {Json::array({bob, cy}), Json::array({access(cyId, "Cy", "can_edit"), access(bobId, "Bob", "read_only")}), {}, true},
        {Json::array({bob, cy}), Json::array({access(dotId, nullptr, "read_only")}),
         {u"Bob Stone / bob@example.com"_s, u"Cy / "_s}, true},
    };
    for (const auto &c : cases) {
        // Empties the service's list so that connections from the previous case cannot leak into
        // this one.
        collaboration.setCollaborators({});
        serveConnections(c.connections);
        serveAccess(c.current);
        sheet.begin();
        ASSERT_TRUE(waitLoaded());
        EXPECT_EQ(names(sheet.peopleRows()), c.candidates) << c.current.dump();
        EXPECT_EQ(sheet.hasConnections(), c.connected) << c.connections.dump();
        EXPECT_EQ(sheet.sharedWithRows().size(), c.current.size());
    }
    const RecordedRequest read = backend.requestsTo("POST", projectPeoplePath).first();
    // The body names only the project, with its id in upper case.
    EXPECT_EQ(read.json().dump(), R"({"target_project_id":"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30"})");
    EXPECT_EQ(sheet.projectLine(), u"🏡  Garden shed"_s);
}

// Runs share, failed removal, successful removal and failed share in a row, each step building on
// the rows the previous one left.
TEST_F(ShareProjectSheetTest, SharingAndRemovingSendTheProjectRowsAndTheirFailures)
{
    serveConnections(Json::array({connection("1", bobId, "Bob Stone", "bob@example.com")}));
    serveAccess(Json::array());
    sheet.begin();
    ASSERT_TRUE(waitLoaded());

    backend.on("POST", projectSharesPath, ScriptedReply::json(201, Json::array()));
    // Scripted before share(), because the sheet rereads access afterwards and Bob must be in that
    // answer to move between the lists.
    serveAccess(Json::array({access(bobId, "Bob Stone", "full_access")}));
    // Index 3 is the choice that is sent as full_access and shown as "Full Access".
    sheet.setPermissionIndex(3);
    sheet.share(QString::fromLatin1(bobId));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(backend.requestsTo("POST", projectSharesPath).size(), 1);
    EXPECT_EQ(backend.requestsTo("POST", projectSharesPath).first().json().dump(),
              R"({"project_id":"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30","owner_id":"2B5A1C9E-0000-4000-8000-0000000000AB",)"
              R"("collaborator_id":"22222222-0000-4000-8000-0000000000BB","permissions":"full_access"})");
    EXPECT_EQ(names(sheet.sharedWithRows()), QStringList{u"Bob Stone / Full Access"_s});
    EXPECT_TRUE(sheet.peopleRows().isEmpty());

    backend.on("DELETE", projectSharesPath, ScriptedReply::json(403, {{"code", "42501"}, {"message", "permission denied"}}));
    sheet.remove(QString::fromLatin1(bobId));
    ASSERT_TRUE(waitIdle());
    // The refusal surfaces as text with a fixed prefix; only the prefix is checked.
    EXPECT_TRUE(sheet.errorText().startsWith(u"Operation failed: "_s)) << sheet.errorText().toStdString();
    const RecordedRequest removal = backend.requestsTo("DELETE", projectSharesPath).first();
    // Both filters are needed: with the project alone the request would address everyone's access,
    // not just Bob's.
    EXPECT_EQ(QUrl::fromPercentEncoding(removal.rawQuery),
              u"project_id=eq.3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30&collaborator_id=eq.22222222-0000-4000-8000-0000000000BB");

    backend.on("DELETE", projectSharesPath, ScriptedReply::json(200, Json::array()));
    serveAccess(Json::array());
    sheet.remove(QString::fromLatin1(bobId));
    ASSERT_TRUE(waitIdle());
    // A successful change also clears the error left by the failed one.
    EXPECT_TRUE(sheet.errorText().isEmpty());
    backend.on("POST", projectSharesPath, ScriptedReply::json(409, {{"code", "23505"}, {"message", "duplicate key"}}));
    sheet.share(QString::fromLatin1(bobId));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(sheet.errorText().startsWith(u"Failed to share entry: "_s)) << sheet.errorText().toStdString();
    // The rejected share leaves Bob among the candidates, free to be tried again.
    EXPECT_EQ(names(sheet.peopleRows()), QStringList{u"Bob Stone / bob@example.com"_s});
}

// Holds a share in flight so the dialog can be pictured with one row busy.
TEST_F(ShareProjectSheetTest, RendersABusyRow)
{
    serveConnections(Json::array({connection("1", bobId, "Bob Stone", "bob@example.com"),
                                  connection("2", dotId, "Dot Marsh", "dot@example.com")}));
    serveAccess(Json::array({access(cyId, "Cy Young", "can_edit")}));
    QmlHarness harness;
    QTemporaryDir folder;
    harness.engine().addImportPath(u"qrc:/"_s);
    // Set before loading, because the host document reads shareState while it is being created.
    harness.engine().rootContext()->setContextProperty(u"shareState"_s, &sheet);
    QFile file(folder.filePath(u"Host.qml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Projects
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 600
    height: 520
    visible: true
    color: Palette.window
    ShareProjectSheet { objectName: "sheet"; sheetState: shareState }
}
)");
    file.close();
    QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QObject *dialog = harness.find(u"sheet"_s);
    // Opening the dialog starts the load; this test does not call begin() itself.
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(waitLoaded());

    ScriptedReply held = ScriptedReply::json(201, Json::array());
    // A held reply keeps the request unanswered, and with it the row busy, until it is released.
    held.hold = true;
    backend.on("POST", projectSharesPath, held);
    sheet.share(QString::fromLatin1(bobId));
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }, 10000));
    // A few turns of the event loop let the dialog redraw with the busy row before the grab.
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(names(sheet.peopleRows()).first(), u"Bob Stone / bob@example.com (busy)"_s);
    EXPECT_FALSE(harness.saveGrab(u"share-project-busy"_s).isEmpty());
    // Without this release the wait for idle could not succeed.
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitIdle());
    QMetaObject::invokeMethod(dialog, "close");
    // Closing may take several frames, so the dialog is seen gone before the harness is torn down.
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }, 10000));
}

} // namespace share_project
} // namespace quorvel::test
