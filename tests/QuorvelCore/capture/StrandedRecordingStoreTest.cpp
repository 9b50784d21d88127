#include "capture/StrandedRecordingStore.h"

#include "preferences/InMemoryPreferences.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Counts writes so tests can tell an untouched store from a rewritten one.
class CountingPreferences final : public Preferences
{
public:
    QVariant value(const QString &key) const override { return m_inner.value(key); }
    void setValue(const QString &key, const QVariant &value) override
    {
        ++writes;
        m_inner.setValue(key, value);
    }
    void remove(const QString &key) override { m_inner.remove(key); }
    bool contains(const QString &key) const override { return m_inner.contains(key); }
    void flush() override {}

    int writes = 0;

private:
    InMemoryPreferences m_inner;
};

StrandedRecording recording(int n, int day, QStringList files)
{
    return StrandedRecording{QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0'))),
                             std::move(files),
                             QDateTime(QDate(2026, 12, day), QTime(8, 30, 0, 250), Qt::UTC),
                             std::nullopt,
                             12.5,
                             2048,
                             StrandedRecording::Kind::playable,
                             false,
                             StrandedRecordingAdoption::playableReason,
                             std::nullopt};
}

QList<int> numbers(const QList<StrandedRecording> &list)
{
    QList<int> result;
    for (const StrandedRecording &r : list)
        result.append(r.id.toString(QUuid::WithoutBraces).right(12).toInt());
    return result;
}

TEST(StrandedRecordingStore, KeepsNewestFirstAcrossRestarts)
{
    CountingPreferences defaults;
    {
        StrandedRecordingStore store(defaults, u"strandedRecordings"_s);
        EXPECT_TRUE(store.isEmpty());
        QSignalSpy changes(&store, &StrandedRecordingStore::allChanged);
        store.add(recording(1, 1, {u"a.m4a"_s}));
        store.add(recording(2, 2, {u"b.m4a"_s}));
        store.add(recording(3, 3, {u"c.m4a"_s}));
        EXPECT_EQ(numbers(store.all()), (QList<int>{3, 2, 1}));
        EXPECT_EQ(changes.count(), 3);
    }
    const QByteArray stored = defaults.value(u"strandedRecordings"_s).toByteArray();
    const Json json = Json::parse(stored.toStdString());
    ASSERT_TRUE(json.is_array());
    EXPECT_EQ(json.at(0).at("id"), "00000000-0000-4000-8000-000000000003");
    EXPECT_DOUBLE_EQ(json.at(0).at("capturedAt").get<double>(), 817979400.25);
    EXPECT_FALSE(json.at(0).contains("report"));

    StrandedRecordingStore reloaded(defaults, u"strandedRecordings"_s);
    EXPECT_EQ(reloaded.all(), StrandedRecordingStore(defaults, u"strandedRecordings"_s).all());
    EXPECT_EQ(numbers(reloaded.all()), (QList<int>{3, 2, 1}));
    EXPECT_EQ(reloaded.all().first(), recording(3, 3, {u"c.m4a"_s}));
}

TEST(StrandedRecordingStore, AddSkipsAKnownIdAndReplacesSharedFiles)
{
    CountingPreferences defaults;
    StrandedRecordingStore store(defaults, u"k"_s);
    store.add(recording(1, 1, {u"a.m4a"_s, u"x.m4a"_s}));
    store.add(recording(2, 2, {u"b.m4a"_s}));
    const int writes = defaults.writes;

    StrandedRecording sameId = recording(1, 5, {u"other.m4a"_s});
    sameId.reason = u"changed"_s;
    store.add(sameId);
    EXPECT_EQ(defaults.writes, writes);
    EXPECT_EQ(numbers(store.all()), (QList<int>{2, 1}));

    store.add(recording(3, 1, {u"x.m4a"_s, u"b.m4a"_s}));
    EXPECT_EQ(numbers(store.all()), (QList<int>{3}));

    // Equal dates keep their order: the newcomer follows.
    store.add(recording(4, 1, {u"d.m4a"_s}));
    EXPECT_EQ(numbers(store.all()), (QList<int>{3, 4}));
}

TEST(StrandedRecordingStore, RemovalsWriteOnlyWhenSomethingChanged)
{
    CountingPreferences defaults;
    StrandedRecordingStore store(defaults, u"k"_s);
    store.removeAll();
    store.remove(QUuid::createUuid());
    EXPECT_EQ(defaults.writes, 0);

    store.add(recording(1, 1, {u"a.m4a"_s}));
    store.add(recording(2, 2, {u"b.m4a"_s}));
    store.remove(QUuid::createUuid());
    EXPECT_EQ(defaults.writes, 2);
    store.remove(recording(1, 1, {}).id);
    EXPECT_EQ(numbers(store.all()), (QList<int>{2}));
    store.removeAll();
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(defaults.writes, 4);
    EXPECT_EQ(defaults.value(u"k"_s).toByteArray(), "[]");
}

TEST(StrandedRecordingStore, UnreadableStoredValuesLoadAsEmpty)
{
    Json oneBad = Json::array({recording(1, 1, {u"a.m4a"_s}).toJson(), recording(2, 2, {u"b.m4a"_s}).toJson()});
    oneBad[1].erase("kind");
    const QList<QVariant> values = {QVariant(u"a string"_s), QVariant(QByteArray("not json")),
                                    QVariant(QByteArray::fromStdString(oneBad.dump())), QVariant(QByteArray("{}"))};
    for (const QVariant &value : values) {
        CountingPreferences defaults;
        defaults.setValue(u"k"_s, value);
        StrandedRecordingStore store(defaults, u"k"_s);
        EXPECT_TRUE(store.isEmpty());
        EXPECT_EQ(defaults.value(u"k"_s), value) << "the bad value stays until the next write";
        store.add(recording(3, 3, {u"c.m4a"_s}));
        EXPECT_EQ(numbers(StrandedRecordingStore(defaults, u"k"_s).all()), (QList<int>{3}));
    }
}

} // namespace
} // namespace quorvel
