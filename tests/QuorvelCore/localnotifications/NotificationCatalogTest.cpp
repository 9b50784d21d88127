// Request identifiers, categories and actions of the application's local notifications.
#include "ManualClock.h"

#include "localnotifications/NotificationCategoryRegistry.h"
#include "localnotifications/NotificationIdentifiers.h"
#include "notifications/InMemoryUserNotificationCenter.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The id contains letters as well as digits, so the tests can tell an uppercase identifier from a
// lowercase one.
const QUuid catalogId = QUuid::fromString(u"6f1c2e3a-9b4d-4c5e-8f7a-0a1b2c3d4e5f"_s);

} // namespace

TEST(NotificationIdentifiersTest, BuildsIdentifiersInTheirLetterCase)
{
    // The letter case is part of the identifier. A reminder uses the lowercase id and a finished
    // journal entry the uppercase one, and text in the other case would not match a request
    // already scheduled under it.
    EXPECT_EQ(NotificationIdentifiers::taskReminderLocalId(catalogId),
              u"task-reminder-local-6f1c2e3a-9b4d-4c5e-8f7a-0a1b2c3d4e5f"_s);
    EXPECT_EQ(NotificationIdentifiers::journalEntryReadyId(catalogId),
              u"journal-entry-ready-6F1C2E3A-9B4D-4C5E-8F7A-0A1B2C3D4E5F"_s);
    // The meeting id is copied as it is, capitals included, while the timer's mode is lowercased:
    // Focus with 3 gives timer-progress-focus-3.
    EXPECT_EQ(NotificationIdentifiers::meetingAlertId(u"Ab-12"_s), u"meeting-alert-Ab-12"_s);
    EXPECT_EQ(NotificationIdentifiers::timerProgressId(u"Focus"_s, 3), u"timer-progress-focus-3"_s);
    EXPECT_EQ(NotificationIdentifiers::timerCompletionId(u"Focus"_s), NotificationIdentifiers::timerFocusCompletion);
    EXPECT_EQ(NotificationIdentifiers::timerCompletionId(u"Break"_s), NotificationIdentifiers::timerBreakCompletion);
    EXPECT_EQ(NotificationIdentifiers::eveningCheckIn, u"com.quorvel.evening-checkin"_s);
    EXPECT_EQ(NotificationIdentifiers::morningCheckIn, u"com.quorvel.morning-checkin"_s);
}

TEST(NotificationIdentifiersTest, TellsTimerAndCheckInIdentifiers)
{
    struct Case
    {
        QString identifier;
        bool timer;
        bool checkIn;
    };
    // The progress identifiers are known by their prefix, so even the bare prefix counts. The
    // others must match in full and in case: timer-stopped is a timer, but a trailing hyphen or a
    // capital T makes it an unknown one, and a trailing space does the same to a check-in.
    const Case cases[] = {
        {u"timer-progress-"_s, true, false},
        {u"timer-progress-break-2"_s, true, false},
        {u"timer-stopped"_s, true, false},
        {u"timer-stopped-"_s, false, false},
        {u"focus-session-reminder"_s, true, false},
        {u"Timer-stopped"_s, false, false},
        {u"com.quorvel.evening-checkin"_s, false, true},
        {u"com.quorvel.morning-checkin"_s, false, true},
        {u"com.quorvel.evening-checkin "_s, false, false},
        {u"task-reminder-x"_s, false, false},
    };
    for (const Case &item : cases) {
        EXPECT_EQ(NotificationIdentifiers::isTimerIdentifier(item.identifier), item.timer) << item.identifier.toStdString();
        EXPECT_EQ(NotificationIdentifiers::isCheckIn(item.identifier), item.checkIn) << item.identifier.toStdString();
    }
}

TEST(NotificationCategoryRegistryTest, RegistersExactlyTheFourCategoriesWithTheirButtons)
{
    // The lists are compared as a whole, so the order of the categories and of the buttons counts
    // as much as their texts and flags.
    const QList<NotificationCategory> expected = {
        {u"TASK_CARRYOVER"_s,
         {{u"CARRY_OVER_ACTION"_s, u"Carry Over All"_s, true}, {u"REVIEW_LATER_ACTION"_s, u"Review Later"_s, false}}},
        {u"MEETING_ALERT"_s,
         {{u"MEETING_RECORD_ACTION"_s, u"Record here"_s, true},
          {u"MEETING_NOTETAKER_ACTION"_s, u"Send notetaker"_s, false},
          {u"MEETING_JOIN_ACTION"_s, u"Join"_s, true}}},
        {u"MEETING_ALERT_IN_PERSON"_s, {{u"MEETING_RECORD_ACTION"_s, u"Record here"_s, true}}},
        {u"TASK_REMINDER"_s, {{u"TASK_REMINDER_DONE"_s, u"Done"_s, false}, {u"TASK_REMINDER_SNOOZE"_s, u"Snooze 1 hour"_s, false}}},
    };
    EXPECT_EQ(NotificationCategoryRegistry::categories(), expected);

    test::ManualClock clock;
    InMemoryUserNotificationCenter center(clock);
    // An older category is set first to show that registering replaces the whole set and does not
    // add to it. Registering twice must give the same four categories without duplicates.
    center.setCategories({{u"OLD"_s, {}}});
    NotificationCategoryRegistry::registerOn(center);
    NotificationCategoryRegistry::registerOn(center);
    EXPECT_EQ(center.categories(), expected);
}
