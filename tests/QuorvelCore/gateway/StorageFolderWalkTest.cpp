#include "gateway/StorageFolderWalk.h"

#include "SignedInGatewayFixture.h"

#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray listPath = "/storage/v1/object/list/journal-recordings";
const QByteArray removePath = "/storage/v1/object/journal-recordings";
const QString bucket = u"journal-recordings"_s;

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

struct PagingCase
{
    const char *name;
    int firstPage;
    bool secondPageFails;
    int expectedListings;
    int expectedNames;
};

class StorageListingTest : public StorageFolderWalkTest, public ::testing::WithParamInterface<PagingCase>
{
};

TEST_P(StorageListingTest, AFullPageIsFollowedByTheNext)
{
    const PagingCase &paging = GetParam();
    backend.on("POST", listPath, [&paging](const RecordedRequest &request) {
        if (request.json()["offset"] == 0)
            return ScriptedReply::json(200, page(paging.firstPage - 2, 2)); // folders count towards the page
        if (paging.secondPageFails)
            return ScriptedReply::json(500, Json{{"message", "listing down"}});
        return ScriptedReply::json(200, page(3));
    });

    const QStringList names = runTask(walk.listStorageFiles(bucket, u"u"_s, u"abc"_s));

    const QList<RecordedRequest> listings = backend.requestsTo("POST", listPath);
    ASSERT_EQ(listings.size(), paging.expectedListings);
    EXPECT_EQ(listings[0].json()["prefix"], "u");
    EXPECT_EQ(listings[0].json()["limit"], 1000);
    EXPECT_EQ(listings[0].json()["search"], "abc");
    if (listings.size() > 1) {
        EXPECT_EQ(listings[1].json()["offset"], 1000);
    }
    EXPECT_EQ(names.size(), paging.expectedNames);
}

INSTANTIATE_TEST_SUITE_P(Pages, StorageListingTest,
                         ::testing::Values(PagingCase{"exactlyAThousand", 1000, false, 2, 998 + 3},
                                           PagingCase{"nineHundredNinetyNine", 999, false, 1, 997},
                                           PagingCase{"secondPageFails", 1000, true, 2, 998}),
                         [](const auto &info) { return std::string(info.param.name); });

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
    backend.on("POST", listPath, [](const RecordedRequest &request) {
        const std::string prefix = request.json()["prefix"];
        if (prefix.empty())
            return ScriptedReply::json(200, Json::array({folderEntry(QString::fromLatin1(lowerId)), folderEntry(u"meetings"_s),
                                                         folderEntry(QString::fromLatin1(upperId)), fileEntry(QString::fromLatin1(lowerId))}));
        return ScriptedReply::json(200, Json::array({folderEntry(u"someone"_s), folderEntry(QString::fromLatin1(upperId))}));
    });
    EXPECT_EQ(runTask(walk.userStorageRoots(bucket, user)),
              (QStringList{QString::fromLatin1(lowerId), QString::fromLatin1(upperId), u"meetings/"_s + QString::fromLatin1(upperId)}));

    backend.on("POST", listPath, ScriptedReply::json(200, Json::array()));
    EXPECT_EQ(runTask(walk.userStorageRoots(bucket, user)), QStringList{QString::fromLatin1(lowerId)});
}

} // namespace
} // namespace quorvel::test
