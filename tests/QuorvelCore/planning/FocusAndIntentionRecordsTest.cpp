#include "ManualClock.h"

#include "planning/AgentConversation.h"
#include "planning/DailyIntention.h"
#include "planning/FocusBrief.h"
#include "planning/FocusRecords.h"
#include "tasks/TodoItem.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// ---- focus brief ------------------------------------------------------------------------------------

const char *const kBriefContent = R"({
  "top_priorities": [
    {"id": "P-1", "title": "Send the invoice", "why": "Due Friday", "venture": "Studio", "rank": 1,
     "source_entry_id": "7d5e1c2a-0b3f-4e9d-8a61-2c4b6d8f0a1e", "task_id": "a3c5e7f9-1b2d-4f6a-8c0e-2d4f6a8c0e1b"},
    {"title": "Plan the week", "rank": 2}
  ],
  "by_venture": [{"venture": "Studio", "one_liner": "Two clients waiting", "item_count": 4}],
  "calendar": [{"title": "Stand-up", "start": "2026-03-10T09:00:00+01:00", "meeting_url": "https://meet.example.com/abc"}],
  "drift_flags": [{"message": "No work on Studio in a week", "severity": "warn"}],
  "parking_lot_suggestions": [{"idea": "Podcast series", "source_entry_id": null}]
})";

TEST(FocusBriefContentDecoding, aWholeBriefReadsAndWritesAllFiveLists)
{
    const FocusBriefContent content = FocusBriefContent::fromJSON(QByteArrayView(kBriefContent));
    ASSERT_EQ(content.topPriorities.size(), 2);
    EXPECT_EQ(content.topPriorities[0].id, u"P-1"_s);
    EXPECT_EQ(content.topPriorities[0].taskId, u"a3c5e7f9-1b2d-4f6a-8c0e-2d4f6a8c0e1b"_s);
    EXPECT_EQ(content.byVenture[0].itemCount, 4);
    EXPECT_EQ(content.calendar[0].start, u"2026-03-10T09:00:00+01:00"_s);
    EXPECT_EQ(content.driftFlags[0].severity, u"warn"_s);
    EXPECT_FALSE(content.parkingLotSuggestions[0].sourceEntryId);
    EXPECT_EQ(FocusBriefContent::fromJson(content.toJson()), content);
    EXPECT_EQ(keysOf(FocusBriefContent{}.toJson()),
              (std::vector<std::string>{"top_priorities", "by_venture", "calendar", "drift_flags",
                                        "parking_lot_suggestions"}));
    EXPECT_THROW(FocusBriefContent::fromJSON(QByteArrayView("[1, 2]")), JsonDecodingError);
    EXPECT_THROW(FocusBriefContent::fromJSON(QByteArrayView("{not json")), JsonDecodingError);
}

TEST(FocusBriefContentDecoding, aPriorityWithoutIdGetsTheSameIdOnEveryRead)
{
    // A dismissed priority is remembered by id: two reads of one brief must name it alike.
    const FocusBriefContent first = FocusBriefContent::fromJSON(QByteArrayView(kBriefContent));
    const FocusBriefContent second = FocusBriefContent::fromJSON(QByteArrayView(kBriefContent));
    const QString derived = first.topPriorities[1].id;
    EXPECT_EQ(second.topPriorities[1].id, derived);
    EXPECT_TRUE(QUuid::fromString(derived).isNull() == false);
    EXPECT_EQ(derived, derived.toUpper());
    EXPECT_EQ(derived, FocusPriority::derivedId(u"Plan the week"_s, 2, 1));

    // Title, rank and place all tell priorities apart.
    const QSet<QString> ids{FocusPriority::derivedId(u"Plan the week"_s, 2, 1),
                            FocusPriority::derivedId(u"Plan the week"_s, 3, 1),
                            FocusPriority::derivedId(u"Plan the week"_s, 2, 0),
                            FocusPriority::derivedId(u"Plan the month"_s, 2, 1)};
    EXPECT_EQ(ids.size(), 4);
    // The id survives a write and a read as it was made.
    const FocusBriefContent rewritten = FocusBriefContent::fromJson(first.toJson());
    EXPECT_EQ(rewritten.topPriorities[1].id, derived);
}

struct ListDamageCase
{
    const char *name;
    const char *key;
    const char *value;
    int priorities, ventures, calendar, drift, parking;
};

class FocusBriefListDamage : public ::testing::TestWithParam<ListDamageCase>
{
};

TEST_P(FocusBriefListDamage, aBadElementEmptiesOnlyItsOwnList)
{
    const ListDamageCase &c = GetParam();
    Json json = Json::parse(kBriefContent);
    if (std::string(c.value) == "<erase>")
        json.erase(c.key);
    else
        json[c.key] = Json::parse(c.value);
    const FocusBriefContent content = FocusBriefContent::fromJson(json);
    EXPECT_EQ(content.topPriorities.size(), c.priorities);
    EXPECT_EQ(content.byVenture.size(), c.ventures);
    EXPECT_EQ(content.calendar.size(), c.calendar);
    EXPECT_EQ(content.driftFlags.size(), c.drift);
    EXPECT_EQ(content.parkingLotSuggestions.size(), c.parking);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusBriefListDamage,
    ::testing::Values(
        ListDamageCase{"priorityNotAnObject", "top_priorities", R"([{"title":"A"}, "B"])", 0, 1, 1, 1, 1},
        ListDamageCase{"priorityNull", "top_priorities", R"([{"title":"A"}, null])", 0, 1, 1, 1, 1},
        ListDamageCase{"priorityWithBadFieldsStays", "top_priorities", R"([{"rank":"first"}, {"title":"B"}])", 2, 1,
                       1, 1, 1},
        ListDamageCase{"driftWithoutSeverity", "drift_flags", R"([{"message":"x","severity":"low"},{"message":"y"}])",
                       2, 1, 1, 0, 1},
        ListDamageCase{"calendarWithoutTitle", "calendar", R"([{"start":"9:00"}])", 2, 1, 0, 1, 1},
        ListDamageCase{"calendarWrongStartType", "calendar", R"([{"title":"x","start":9}])", 2, 1, 0, 1, 1},
        ListDamageCase{"venturesNotAList", "by_venture", R"({"venture":"x"})", 2, 0, 1, 1, 1},
        ListDamageCase{"parkingMissing", "parking_lot_suggestions", "<erase>", 2, 1, 1, 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FocusBriefContentDecoding, lenientPrioritiesTakeDefaultsAndOptionalKeysAreLeftOut)
{
    const Json json = Json::parse(R"({"top_priorities":[{"id":"X","rank":"high"}]})");
    const FocusBriefContent content = FocusBriefContent::fromJson(json);
    ASSERT_EQ(content.topPriorities.size(), 1);
    EXPECT_EQ(content.topPriorities[0].rank, 0);
    EXPECT_EQ(content.topPriorities[0].title, u""_s);
    EXPECT_EQ(keysOf(content.topPriorities[0].toJson()), (std::vector<std::string>{"id", "title", "rank"}));
    EXPECT_EQ(FocusBriefContent::fromJson(Json::object()), FocusBriefContent{});

    const BriefCalendarItem item = BriefCalendarItem::fromJson(Json::parse(R"({"title":"Lunch","start":null})"));
    EXPECT_FALSE(item.start || item.meetingUrl);
    EXPECT_EQ(keysOf(item.toJson()), std::vector<std::string>{"title"});

    EXPECT_EQ(FocusBriefState::fromJson(Json::object()), FocusBriefState{});
    EXPECT_EQ(keysOf(FocusBriefState{}.toJson()), (std::vector<std::string>{"dismissed_priority_ids", "order"}));
    const Json row = Json::parse(R"({"id":"0d9f8e7c-6b5a-4a3b-9c2d-1e0f9a8b7c6d","kind":"daily","brief_date":"2026-03-10",
                                     "content":{},"state":null})");
    EXPECT_EQ(FocusBriefRow::fromJson(row).toFocusBrief().state, FocusBriefState{});
}

// ---- user focus -------------------------------------------------------------------------------------

const QDateTime kFocusNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

TEST(UserFocusRecord, aRowWithOnlyAUserIdNeedsConfirmation)
{
    const UserFocus focus = UserFocus::fromJSON(QByteArrayView(R"({"user_id":"2b4d6f80-1a3c-4e5f-8a7b-9c0d1e2f3a4b"})"));
    EXPECT_TRUE(focus.ventures.isEmpty() && focus.goals.isEmpty());
    EXPECT_FALSE(focus.autoDraft);
    EXPECT_FALSE(focus.isConfirmed());
    EXPECT_FALSE(focus.isStale(kFocusNow));
    EXPECT_TRUE(focus.needsConfirmation(kFocusNow));
    EXPECT_EQ(keysOf(focus.toJson()), (std::vector<std::string>{"ventures", "goals"}));
}

TEST(UserFocusRecord, damagedPartsReadEmptyOneByOne)
{
    const UserFocus focus = UserFocus::fromJson(Json::parse(R"({
        "ventures": [{"name": "Studio"}, {"description": "no name"}],
        "goals": [{"text": "Ship the book", "horizon": "quarter"}],
        "auto_draft": {"ventures": [{"name": "Studio"}]},
        "confirmed_at": 7})"));
    EXPECT_TRUE(focus.ventures.isEmpty());
    EXPECT_EQ(focus.goals.size(), 1);
    EXPECT_FALSE(focus.autoDraft);
    EXPECT_FALSE(focus.confirmedAt);
}

struct ConfirmationCase
{
    const char *name;
    const char *confirmedAt;
    std::optional<QDateTime> date;
    bool stale;
};

class UserFocusConfirmation : public ::testing::TestWithParam<ConfirmationCase>
{
};

TEST_P(UserFocusConfirmation, ageDecidesStaleness)
{
    const ConfirmationCase &c = GetParam();
    UserFocus focus;
    focus.confirmedAt = QString::fromUtf8(c.confirmedAt);
    EXPECT_TRUE(focus.isConfirmed());
    EXPECT_EQ(focus.confirmedDate(), c.date);
    EXPECT_EQ(focus.isStale(kFocusNow), c.stale);
    EXPECT_EQ(focus.needsConfirmation(kFocusNow), c.stale);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserFocusConfirmation,
    ::testing::Values(
        ConfirmationCase{"fractionAndOffset", "2026-03-09T12:00:00.250+00:00",
                         QDateTime(QDate(2026, 3, 9), QTime(12, 0, 0, 250), Qt::UTC), false},
        ConfirmationCase{"wholeSecondsZ", "2026-03-09T12:00:00Z", QDateTime(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC),
                         false},
        ConfirmationCase{"exactlySevenDays", "2026-03-03T12:00:00Z", QDateTime(QDate(2026, 3, 3), QTime(12, 0), Qt::UTC),
                         false},
        ConfirmationCase{"sevenDaysAndASecond", "2026-03-03T11:59:59Z",
                         QDateTime(QDate(2026, 3, 3), QTime(11, 59, 59), Qt::UTC), true},
        ConfirmationCase{"unreadable", "last Tuesday", std::nullopt, false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- focus sessions and to-dos ------------------------------------------------------------------------

Json sessionRow()
{
    return Json::parse(R"({"id":"c4e6a8b0-2d4f-4a6b-8c0d-2e4f6a8b0c2d","user_id":"2b4d6f80-1a3c-4e5f-8a7b-9c0d1e2f3a4b",
        "session_type":"focus","duration_minutes":25,"planned_duration":25,"completed":true,
        "started_at":"2026-03-10T08:00:00.000000+00:00","completed_at":null,
        "created_at":"2026-03-10T08:25:01.318274+00:00","updated_at":"2026-03-10T08:25:01.318274+00:00"})");
}

TEST(FocusSessionRecord, sessionTypeIsExactAndAbsentValuesStayOut)
{
    const FocusSession session = FocusSession::fromJson(sessionRow());
    EXPECT_FALSE(session.completedAt || session.notes);
    const Json written = session.toJson();
    EXPECT_FALSE(written.contains("completed_at") || written.contains("notes"));
    EXPECT_EQ(FocusSession::fromJson(written), session);

    Json breakRow = sessionRow();
    breakRow["session_type"] = "break";
    EXPECT_EQ(FocusSession::fromJson(breakRow).sessionType, FocusSessionType::breakTime);
    for (const char *type : {"Focus", "BREAK", "pause", ""}) {
        Json bad = sessionRow();
        bad["session_type"] = type;
        EXPECT_THROW(FocusSession::fromJson(bad), JsonDecodingError) << type;
    }
}

TEST(TodoRecord, nullOptionalsReadAbsentAndRequiredOnesFail)
{
    const Json row = Json::parse(R"({"id":"e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a5b","user_id":"2b4d6f80-1a3c-4e5f-8a7b-9c0d1e2f3a4b",
        "title":"Renew passport","description":null,"notes":null,"completed":false,"priority":2,"due_date":null,
        "completed_at":null,"position":3,"created_at":"2026-03-01T10:00:00.123456+00:00",
        "updated_at":"2026-03-02T10:00:00.5+00:00"})");
    const TodoItem item = TodoItem::fromJson(row);
    EXPECT_FALSE(item.description || item.notes || item.dueDate || item.completedAt);
    EXPECT_EQ(keysOf(item.toJson()), (std::vector<std::string>{"id", "user_id", "title", "completed", "priority",
                                                                "position", "created_at", "updated_at"}));
    EXPECT_EQ(TodoItem::fromJson(item.toJson()), item);
    for (const char *key : {"title", "position"}) {
        Json bad = row;
        bad[key] = nullptr;
        EXPECT_THROW(TodoItem::fromJson(bad), JsonDecodingError) << key;
    }
    const CreateTodo payload{QUuid::fromString(u"2b4d6f80-1a3c-4e5f-8a7b-9c0d1e2f3a4b"), u"Renew passport"_s,
                             std::nullopt, std::nullopt, false, 2, std::nullopt, 3};
    EXPECT_EQ(keysOf(payload.toJson()),
              (std::vector<std::string>{"user_id", "title", "completed", "priority", "position"}));
}

// ---- assistant conversations ------------------------------------------------------------------------

Json conversationRow()
{
    return Json::parse(R"({"id":"f0e1d2c3-b4a5-4968-8776-655443322110","user_id":"2b4d6f80-1a3c-4e5f-8a7b-9c0d1e2f3a4b",
        "started_at":"2026-03-10T08:00:00.481516+00:00","ended_at":"2026-03-10 08:04:12.5+00","duration_seconds":252,
        "message_count":14,"created_at":"2026-03-10T08:00:00.481516+00:00","updated_at":"2026-03-10T08:04:12.913+00:00"})");
}

TEST(AgentConversationRows, realRowTimesKeepTheirValues)
{
    test::ManualClock clock(QDateTime(QDate(2026, 3, 11), QTime(9, 0), Qt::UTC));
    const AgentConversation conversation = AgentConversation::initFromDB(AgentConversationDB::fromJson(conversationRow()), clock);
    EXPECT_EQ(conversation.userId, u"2b4d6f80-1a3c-4e5f-8a7b-9c0d1e2f3a4b"_s);
    EXPECT_EQ(conversation.startedAt, QDateTime(QDate(2026, 3, 10), QTime(8, 0, 0, 481), Qt::UTC));
    EXPECT_EQ(conversation.endedAt, QDateTime(QDate(2026, 3, 10), QTime(8, 4, 12, 500), Qt::UTC));
    EXPECT_EQ(conversation.updatedAt, QDateTime(QDate(2026, 3, 10), QTime(8, 4, 12, 913), Qt::UTC));
    EXPECT_EQ(conversation.durationSeconds, 252);
    EXPECT_EQ(conversation.messageCount, 14);
}

TEST(AgentConversationRows, unreadableTimesFallBackAndOptionalsStayAbsent)
{
    test::ManualClock clock(QDateTime(QDate(2026, 3, 11), QTime(9, 0), Qt::UTC));
    Json row = conversationRow();
    row["started_at"] = "";
    row["ended_at"] = nullptr;
    row["duration_seconds"] = nullptr;
    row["updated_at"] = "yesterday";
    const AgentConversationDB db = AgentConversationDB::fromJson(row);
    EXPECT_EQ(keysOf(db.toJson()), (std::vector<std::string>{"id", "user_id", "started_at", "message_count",
                                                              "created_at", "updated_at"}));
    const AgentConversation conversation = AgentConversation::initFromDB(db, clock);
    EXPECT_EQ(conversation.startedAt, clock.now());
    EXPECT_EQ(conversation.updatedAt, clock.now());
    EXPECT_FALSE(conversation.endedAt || conversation.durationSeconds);

    Json noCount = conversationRow();
    noCount.erase("message_count");
    EXPECT_THROW(AgentConversationDB::fromJson(noCount), JsonDecodingError);
    Json noDuration = conversationRow();
    noDuration.erase("duration_seconds");
    EXPECT_NO_THROW(AgentConversationDB::fromJson(noDuration));

    const JsonOptions options = JsonOptions::withDates(DateStrategy::internetDateTimeWithFraction());
    const AgentConversation full = AgentConversation::initFromDB(AgentConversationDB::fromJson(conversationRow()), clock);
    EXPECT_EQ(AgentConversation::fromJson(full.toJson(options), options), full);
}

// ---- daily intention ----------------------------------------------------------------------------------

IntentionStep step(int n, bool done = false)
{
    return IntentionStep{QUuid::fromString(QStringLiteral("9e000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))),
                         QStringLiteral("Step %1").arg(n), done, n};
}

DailyIntention intention(QList<IntentionStep> steps)
{
    const QDateTime day(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC);
    return DailyIntention{QUuid::fromString(u"1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d"), u"2b4d6f80-1a3c-4e5f-8a7b-9c0d1e2f3a4b"_s,
                          day, u"Finish the draft"_s, std::move(steps), {}, day, day};
}

TEST(DailyIntentionRules, progressAndCompletion)
{
    DailyIntention empty = intention({});
    EXPECT_DOUBLE_EQ(empty.progress(), 0.0);
    EXPECT_FALSE(empty.isComplete());
    EXPECT_EQ(empty.completedCount(), 0);

    DailyIntention day = intention({step(1, true), step(2), step(3)});
    EXPECT_DOUBLE_EQ(day.progress(), 1.0 / 3.0);
    EXPECT_FALSE(day.isComplete());
    day.toggleStep(1);
    day.toggleStep(2);
    EXPECT_DOUBLE_EQ(day.progress(), 1.0);
    EXPECT_TRUE(day.isComplete());
    EXPECT_EQ(day.completedCount(), 3);
    day.toggleStep(0);
    EXPECT_EQ(day.completedCount(), 2);
}

TEST(DailyIntentionRules, editsOutsideTheListChangeNothingAndLeaveTheChangeTime)
{
    DailyIntention day = intention({step(1), step(2), step(3)});
    const DailyIntention before = day;
    for (const qsizetype index : {qsizetype(3), qsizetype(-1), qsizetype(100)}) {
        day.toggleStep(index);
        day.removeStep(index);
    }
    EXPECT_EQ(day.steps, before.steps);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(day.steps[i].isCompleted, false);

    day.removeStep(1);
    EXPECT_EQ(day.steps, (QList<IntentionStep>{step(1), step(3)}));
    day.addStep(step(4));
    EXPECT_EQ(day.steps.last().id, step(4).id);
    day.addMessage(ChatMessage{});
    EXPECT_EQ(day.chatHistory.size(), 1);
    EXPECT_EQ(day.updatedAt, before.updatedAt);
}

TEST(DailyIntentionRules, stepsAreEqualByIdAlone)
{
    IntentionStep renamed = step(1);
    renamed.title = u"Something else"_s;
    renamed.isCompleted = true;
    EXPECT_EQ(renamed, step(1));
    EXPECT_EQ(qHash(renamed), qHash(step(1)));
    IntentionStep twin = step(2);
    twin.title = step(1).title;
    twin.order = step(1).order;
    EXPECT_NE(twin, step(1));
    EXPECT_EQ((QSet<IntentionStep>{step(1), renamed, step(2)}).size(), 2);
}

TEST(DailyIntentionRules, ownJsonNeedsAllEightKeys)
{
    const JsonOptions options = JsonOptions::withDates(DateStrategy::internetDateTime());
    const DailyIntention day = intention({step(1, true)});
    const Json json = day.toJson(options);
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"id", "userId", "date", "title", "steps", "chatHistory",
                                                       "createdAt", "updatedAt"}));
    const DailyIntention back = DailyIntention::fromJson(json, options);
    EXPECT_EQ(back, day);
    EXPECT_TRUE(back.steps[0].isCompleted);
    for (const char *key : {"chatHistory", "steps", "date", "userId"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(DailyIntention::fromJson(missing, options), JsonDecodingError) << key;
    }
}

} // namespace
} // namespace quorvel
