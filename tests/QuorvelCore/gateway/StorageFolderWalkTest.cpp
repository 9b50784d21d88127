/*
 * Drives StorageFolderWalk against a scripted storage backend and checks what it asks for, returns
 * and logs. The helpers at the top build listing replies by hand, for tests that need one exact
 * page or a fixed tree. StorageListDouble instead answers from a set of object paths, for tests
 * where paging, capping and deletions interact. The walk's calls are tasks that runTask takes to
 * their end, so requests and log lines are read only afterwards.
 */
#include "gateway/StorageFolderWalk.h"

#include "SignedInGatewayFixture.h"
#include "StorageListDouble.h"

#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray listPath = "/storage/v1/object/list/journal-recordings";
const QByteArray removePath = "/storage/v1/object/journal-recordings";
const QString bucket = u"journal-recordings"_s;

// A file has a non-null id and metadata where folderEntry has null for both. The walk has to go by
// such fields, since one name can belong to a file and a folder alike.
Json fileEntry(const QString &name)
{
    return {{"name", name.toStdString()}, {"id", "obj-" + name.toStdString()}, {"metadata", Json::object()}};
}

Json folderEntry(const QString &name)
{
    return {{"name", name.toStdString()}, {"id", nullptr}, {"metadata", nullptr}};
}

// `files` files named f0…, then `folders` folders named d0….
Json page(int files, int folders = 0)
{
    Json entries = Json::array();
    for (int i = 0; i < files; ++i)
        entries.push_back(fileEntry(u"f"_s + QString::number(i)));
    for (int i = 0; i < folders; ++i)
        entries.push_back(folderEntry(u"d"_s + QString::number(i)));
    return entries;
}

QStringList pathsOf(const RecordedRequest &request)
{
    QStringList paths;
    const Json body = request.json();
    for (const auto &path : body["prefixes"])
        paths.append(QString::fromStdString(path.get<std::string>()));
    return paths;
}

class StorageFolderWalkTest : public SignedInGatewayTest
{
protected:
    StorageFolderWalk walk{client};
};

// 250 paths must go out as 100, 100 and 50. The second call is refused with 500, and the third
// request shows that a refused batch does not stop the one after it.
TEST_F(StorageFolderWalkTest, RemovesTwoHundredFiftyPathsInBatchesAndGoesOnAfterAFailedOne)
{
    QStringList paths;
    for (int i = 0; i < 250; ++i)
        paths.append(u"u/p"_s + QString::number(i));
    int calls = 0;
    backend.on("DELETE", removePath, [&calls](const RecordedRequest &) {
        ++calls;
        if (calls == 2)
            return ScriptedReply::json(500, Json{{"message", "remove refused"}});
        // The reply lists two objects whatever the batch size, so the "Removed 2 object(s)" line
        // shows a count taken from one reply, not from the paths sent or a total over the batches.
        return ScriptedReply::json(200, Json::array({fileEntry(u"x"_s), fileEntry(u"y"_s)}));
    });
    LogCapture log;

    runTask(walk.removeStorageObjects(paths, bucket));

    const QList<RecordedRequest> removals = backend.requestsTo("DELETE", removePath);
    ASSERT_EQ(removals.size(), 3);
    EXPECT_EQ(pathsOf(removals[0]), paths.mid(0, 100));
    EXPECT_EQ(pathsOf(removals[1]), paths.mid(100, 100));
    EXPECT_EQ(pathsOf(removals[2]), paths.mid(200, 50));
    EXPECT_TRUE(log.contains(u"storage remove failed in journal-recordings: "_s));
    EXPECT_TRUE(log.contains(u"Removed 2 object(s) from journal-recordings"_s));
}

TEST_F(StorageFolderWalkTest, NoPathsMeansNoCallAndNoLine)
{
    LogCapture log;
    runTask(walk.removeStorageObjects({}, bucket));
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_FALSE(log.contains(u"object(s)"_s));
}

// A folder of more entries than a listing holds, behind servers that cap the answer or ignore its offset, and
// while another device deletes files: the listing reads every entry held throughout once and ends.
TEST_F(StorageFolderWalkTest, AFolderLongerThanAListingIsReadWholeAndEndsWhateverTheServerDoes)
{
    struct Case
    {
        const char *name;
        // Most entries per answer, below the 1000 the walk asks for; 0 means no cap.
        qsizetype cap;
        bool ignoresOffset;
        bool deletesElsewhere;
        int expectedFiles;
        // Upper bound on requests, which shows that the walk ends. The folder holds 2501 entries:
        // 2500 files and sub. With pages of 100 that overlap by one, 26 listings reach 100 + 25 ×
        // 99 = 2575, so 27 leaves room for one more.
        int mostListings;
    };
    const Case cases[] = {
        {"every entry asked for", 0, false, false, 2500, 4},
        {"capped at 100", 100, false, false, 2500, 27},
        {"capped at 100, files deleted elsewhere", 100, false, true, 2500 - 10, 40},
        // Only the first page can be listed; the listing still ends.
        {"offset ignored", 0, true, false, 1000, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StorageListDouble storage(backend, bucket);
        // Padding to four digits makes the set's text order the same as number order, which is the
        // order expected is built in.
        for (int i = 0; i < 2500; ++i)
            storage.objects.insert(u"u/f%1"_s.arg(i, 4, 10, QLatin1Char('0')));
        storage.objects.insert(u"u/sub/inner"_s);
        storage.cap = c.cap;
        storage.ignoresOffset = c.ignoresOffset;
        QStringList deleted;
        if (c.deletesElsewhere) {
            // After each of the first ten listings, a file already listed goes.
            storage.afterListing = [&deleted](int listing, std::set<QString> &objects) {
                if (listing > 10)
                    return;
                // Listing 1 removes f0090, listing 2 removes f0180, and so on to f0900. A removal
                // moves the later entries down one place, so a walk that only added up page sizes
                // would skip a file at the next page border.
                const QString name = u"u/f%1"_s.arg(listing * 90, 4, 10, QLatin1Char('0'));
                objects.erase(name);
                deleted.append(name.mid(2));
            };
        }
        const QStringList names = runTask(walk.listStorageFiles(bucket, u"u"_s));
        QStringList expected;
        for (int i = 0; i < c.expectedFiles + deleted.size(); ++i) {
            const QString name = u"f%1"_s.arg(i, 4, 10, QLatin1Char('0'));
            if (!deleted.contains(name))
                expected.append(name);
        }
        // A deleted file may have been read before it went, so its name is allowed in the result
        // and taken out before comparing.
        QStringList listed = names;
        for (const QString &name : std::as_const(deleted))
            listed.removeAll(name);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size()) << "a name listed twice";
        EXPECT_LE(storage.listings, c.mostListings);
        const QList<RecordedRequest> listings = backend.requestsTo("POST", listPath);
        ASSERT_FALSE(listings.isEmpty());
        EXPECT_EQ(listings[0].json()["prefix"], "u");
        EXPECT_EQ(listings[0].json()["limit"], 1000);
        // Without this, listings[0] in the next case would be a request from this one.
        backend.clearRequests();
    }
}

// Removing a user's folder behind those servers leaves nothing: a server that ignores the offset shows the rest
// once the first are gone.
TEST_F(StorageFolderWalkTest, RemovingEverythingUnderAFolderLeavesNothingHoweverTheListingPages)
{
    for (const bool ignoresOffset : {false, true}) {
        SCOPED_TRACE(ignoresOffset ? "offset ignored" : "capped at 100");
        StorageListDouble storage(backend, bucket);
        for (int i = 0; i < 2500; ++i)
            storage.objects.insert(u"u/f%1"_s.arg(i));
        for (int i = 0; i < 1200; ++i)
            storage.objects.insert(u"u/images/i%1"_s.arg(i));
        storage.cap = ignoresOffset ? 0 : 100;
        storage.ignoresOffset = ignoresOffset;
        // 2500 files plus 1200 one level down make 3700. With the offset ignored, a listing shows
        // only the first 1000 entries, so the rest can be reached only by removing those and
        // listing again.
        EXPECT_EQ(runTask(walk.removeEverythingUnder(bucket, u"u"_s)), 3700);
        EXPECT_TRUE(storage.objects.empty()) << storage.objects.size() << " left";
    }
}

// A page that fails ends the listing with what came before it, logged.
TEST_F(StorageFolderWalkTest, AFailedPageEndsTheListingWithTheNamesBeforeIt)
{
    backend.on("POST", listPath, [](const RecordedRequest &request) {
        if (request.json()["offset"] == 0)
            return ScriptedReply::json(200, page(998, 2)); // folders count towards the page
        return ScriptedReply::json(500, Json{{"message", "listing down"}});
    });
    LogCapture log;
    const QStringList names = runTask(walk.listStorageFiles(bucket, u"u"_s, u"abc"_s));
    const QList<RecordedRequest> listings = backend.requestsTo("POST", listPath);
    ASSERT_EQ(listings.size(), 2);
    EXPECT_EQ(listings[0].json()["search"], "abc");
    // 998 files and 2 folders fill the page of 1000, so a second page is asked for. It starts at
    // 999, one entry back into the page already read.
    EXPECT_EQ(listings[1].json()["offset"], 999);
    EXPECT_EQ(names.size(), 998);
    EXPECT_TRUE(log.contains(u"storage listing failed in journal-recordings/u"_s));
}

// Starting from 0, the listings of root, a, b and c are read. The one of d is not, though c names
// it. The handler would answer for d too, so the missing root/a/b/c/d/file is due to the walk's
// own limit.
TEST_F(StorageFolderWalkTest, TheWalkStopsThreeLevelsBelowItsStart)
{
    // root/a/b/c/d: each folder holds one file and the next folder.
    backend.on("POST", listPath, [](const RecordedRequest &request) {
        const QString prefix = QString::fromStdString(request.json()["prefix"].get<std::string>());
        const QMap<QString, QString> next{{u"root"_s, u"a"_s}, {u"root/a"_s, u"b"_s}, {u"root/a/b"_s, u"c"_s},
                                          {u"root/a/b/c"_s, u"d"_s}};
        Json entries = Json::array({fileEntry(u"file"_s)});
        if (next.contains(prefix))
            entries.push_back(folderEntry(next.value(prefix)));
        return ScriptedReply::json(200, entries);
    });
    EXPECT_EQ(runTask(walk.collectStoragePaths(bucket, u"root"_s, 0)),
              (QStringList{u"root/file"_s, u"root/a/file"_s, u"root/a/b/file"_s, u"root/a/b/c/file"_s}));
}

TEST_F(StorageFolderWalkTest, UserRootsInBothCasesAndUnderMeetingsTopLevelFirst)
{
    const QUuid user = QUuid::fromString(QString::fromLatin1(upperId));
    // An empty prefix lists the top of the bucket; other prefixes get the answer meant for
    // meetings. The file named like the lower-case id must not add a second root, and someone must
    // be left out.
    backend.on("POST", listPath, [](const RecordedRequest &request) {
        const std::string prefix = request.json()["prefix"];
        if (prefix.empty())
            return ScriptedReply::json(200, Json::array({folderEntry(QString::fromLatin1(lowerId)), folderEntry(u"meetings"_s),
                                                         folderEntry(QString::fromLatin1(upperId)), fileEntry(QString::fromLatin1(lowerId))}));
        return ScriptedReply::json(200, Json::array({folderEntry(u"someone"_s), folderEntry(QString::fromLatin1(upperId))}));
    });
    EXPECT_EQ(runTask(walk.userStorageRoots(bucket, user)),
              (QStringList{QString::fromLatin1(lowerId), QString::fromLatin1(upperId), u"meetings/"_s + QString::fromLatin1(upperId)}));

    // With nothing in the bucket the lower-case id is still returned, so the result is not empty.
    backend.on("POST", listPath, ScriptedReply::json(200, Json::array()));
    EXPECT_EQ(runTask(walk.userStorageRoots(bucket, user)), QStringList{QString::fromLatin1(lowerId)});
}

} // namespace
} // namespace quorvel::test
