/*
 * Deletes a note through the gateway against a scripted backend and checks the requests that went
 * out as well as the outcome. The order matters: the note's files are listed first, then its row
 * is deleted, and the files are removed last. A refused row delete therefore leaves the files in
 * place, while storage trouble around a successful one ends up in the log. Most tests sign in
 * first, because a signed-out gateway looks for no files. The fixture scripts the bucket and
 * states the paths that must be found in it.
 */
#include "NoteRowGatewayFixture.h"

#include "notes/JournalEntryDB.h"
#include "LogCapture.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using namespace note_rows;

// ---- deletion with the note's files -------------------------------------------------------------------

class NoteDeletionTest : public NoteRowGatewayTest
{
protected:
    // The user has an upper-case root (the capture recording) and a lower-case root with images and
    // documents; every folder also holds files of another note.
    void scriptBucket()
    {
        // One handler answers the whole folder walk by looking at the prefix in the request body.
        // A folder that isn't scripted lists as empty, so a further lookup by the gateway does no
        // harm.
        backend.on("POST", listPath, [](const RecordedRequest &request) {
            const QString prefix = QString::fromStdString(request.json()["prefix"].get<std::string>());
            const QString upperUser = QString::fromLatin1(upperId);
            const QString lowerUser = QString::fromLatin1(lowerId);
            const QString a = lowerText(noteA);
            const QString b = lowerText(noteB);
            if (prefix.isEmpty())
                return ScriptedReply::json(200, Json::array({folderEntry(upperUser), folderEntry(lowerUser),
                                                             folderEntry(u"meetings"_s), folderEntry(u"other-user"_s)}));
            if (prefix == u"meetings"_s)
                return ScriptedReply::json(200, Json::array());
            // File names in this root carry the id in upper case, so matching a note's files can't
            // depend on the case of the id.
            if (prefix == upperUser)
                return ScriptedReply::json(200, Json::array({fileEntry(upperText(noteA) + u".m4a"_s),
                                                             fileEntry(upperText(noteB) + u".m4a"_s)}));
            // The note's files have further text after the id, so the start of the name decides.
            // The images entry is a folder and must not turn up among the collected files.
            if (prefix == lowerUser)
                return ScriptedReply::json(200, Json::array({fileEntry(a + u"-followup-1.m4a"_s),
                                                             fileEntry(a + u"-manual-dictation-2.m4a"_s),
                                                             fileEntry(b + u"-followup-3.m4a"_s), folderEntry(u"images"_s)}));
            if (prefix == lowerUser + u"/images"_s)
                return ScriptedReply::json(200, Json::array({fileEntry(a + u"-x.jpg"_s), fileEntry(b + u"-y.jpg"_s)}));
            // The listing of the parent folder above doesn't mention documents, yet its files are
            // expected, so this folder has to be asked for by name.
            if (prefix == lowerUser + u"/documents"_s)
                return ScriptedReply::json(200, Json::array({fileEntry(a + u"-d.pdf"_s), fileEntry(a + u"-d.txt"_s)}));
            return ScriptedReply::json(200, Json::array());
        });
    }

    // The lists are compared in order: the upper-case root, then the lower-case root with its own
    // files ahead of images and documents.
    QStringList expectedPaths() const
    {
        const QString upperUser = QString::fromLatin1(upperId);
        const QString lowerUser = QString::fromLatin1(lowerId);
        const QString a = lowerText(noteA);
        return {upperUser + u"/"_s + upperText(noteA) + u".m4a"_s,
                lowerUser + u"/"_s + a + u"-followup-1.m4a"_s,
                lowerUser + u"/"_s + a + u"-manual-dictation-2.m4a"_s,
                lowerUser + u"/images/"_s + a + u"-x.jpg"_s,
                lowerUser + u"/documents/"_s + a + u"-d.pdf"_s,
                lowerUser + u"/documents/"_s + a + u"-d.txt"_s};
    }

    static QStringList removedPaths(const RecordedRequest &request)
    {
        QStringList paths;
        const Json body = request.json();
    // The remove request names full object paths in its "prefixes" array.
    for (const auto &path : body["prefixes"])
            paths.append(QString::fromStdString(path.get<std::string>()));
        return paths;
    }
};

TEST_F(NoteDeletionTest, CollectsTheNotesFilesFromEveryRootAndSearchesForItsId)
{
    signIn();
    scriptBucket();
    EXPECT_EQ(runTask(gateway.collectEntryStoragePaths(noteA)), expectedPaths());
    for (const RecordedRequest &listing : backend.requestsTo("POST", listPath)) {
        const std::string prefix = listing.json()["prefix"];
        // The bucket root and meetings are exempt from the search check. For the other folders the
        // search text is the lower-case id, even in the root whose file names are upper case.
        if (!prefix.empty() && prefix != "meetings") {
            EXPECT_EQ(listing.json()["search"], lowerText(noteA).toStdString()) << prefix;
        }
    }
}

TEST_F(NoteDeletionTest, FindsTheFilesThenDeletesTheRowThenRemovesThem)
{
    signIn();
    scriptBucket();
    backend.on("DELETE", entriesPath, ScriptedReply{204, {}});
    backend.on("DELETE", removePath, ScriptedReply::json(200, Json::array({fileEntry(u"x"_s)})));

    runTask(gateway.deleteEntry(noteA));

    QList<QByteArray> order;
    // Neighbouring requests with the same method and path are folded into one entry, so the number
    // of listings doesn't matter. A listing sent after the row delete would still show up as an
    // extra entry.
    for (const RecordedRequest &request : backend.requests())
        if (order.isEmpty() || order.last() != request.method + ' ' + request.path)
            order.append(request.method + ' ' + request.path);
    EXPECT_EQ(order, (QList<QByteArray>{"POST " + listPath, "DELETE " + entriesPath, "DELETE " + removePath}));
    EXPECT_EQ(queryOf(backend.requestsTo("DELETE", entriesPath).value(0)), u"id=eq.aaaaaaaa-0000-4000-8000-0000000000a1"_s);
    const QList<RecordedRequest> removals = backend.requestsTo("DELETE", removePath);
    // The six paths from both roots travel in a single remove request.
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removedPaths(removals[0]), expectedPaths());
}

TEST_F(NoteDeletionTest, AFailedRowDeleteThrowsAndLeavesEveryFile)
{
    signIn();
    scriptBucket();
    // The row delete is refused after the listing has succeeded, so the gateway knows the paths at
    // this point and must still not remove them. The code from the reply body has to reach the
    // caller in the BackendError.
    backend.on("DELETE", entriesPath, ScriptedReply::json(403, Json{{"code", "42501"}, {"message", "denied"}}));
    const auto error = errorOf<BackendError>(gateway.deleteEntry(noteA));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), u"42501"_s);
    EXPECT_TRUE(backend.requestsTo("DELETE", removePath).isEmpty());
}

TEST_F(NoteDeletionTest, StorageFailuresAfterTheRowIsGoneAreOnlyLogged)
{
    signIn();
    // The bucket root lists as empty here, yet the file under the lower-case id must be found, so
    // that folder is visited without being listed. The images folder fails with a 500, which must
    // not discard what the other listings gave.
    backend.on("POST", listPath, [](const RecordedRequest &request) {
        const std::string prefix = request.json()["prefix"];
        if (prefix == lowerId.toStdString())
            return ScriptedReply::json(200, Json::array({fileEntry(lowerText(noteA) + u".m4a"_s)}));
        if (prefix == lowerId.toStdString() + "/images")
            return ScriptedReply::json(500, Json{{"message", "listing down"}});
        return ScriptedReply::json(200, Json::array());
    });
    backend.on("DELETE", entriesPath, ScriptedReply{204, {}});
    backend.on("DELETE", removePath, ScriptedReply::json(500, Json{{"message", "storage down"}}));
    // Created before the call, so that messages written during the deletion are caught.
    LogCapture log;

    runTask(gateway.deleteEntry(noteA));

    const QList<RecordedRequest> removals = backend.requestsTo("DELETE", removePath);
    ASSERT_EQ(removals.size(), 1);
    // The one file found before the images listing failed is still sent for removal.
    EXPECT_EQ(removedPaths(removals[0]), QStringList{QString::fromLatin1(lowerId) + u"/"_s + lowerText(noteA) + u".m4a"_s});
    // The log line names the bucket and the folder, which tells which listing failed.
    EXPECT_TRUE(log.contains(u"storage listing failed in journal-recordings/"_s + QString::fromLatin1(lowerId) + u"/images"_s));
    EXPECT_TRUE(log.contains(u"storage remove failed in journal-recordings"_s));
}

TEST_F(NoteDeletionTest, SignedOutTheRowIsStillDeletedAndNoFileIsSought)
{
    backend.on("DELETE", entriesPath, ScriptedReply{204, {}});
    runTask(gateway.deleteEntry(noteA));
    // A single request in total means that neither a listing nor a remove was sent.
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests()[0].method, "DELETE");
}

} // namespace
} // namespace quorvel::test
