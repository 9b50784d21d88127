// The note page clicks probe's readings of its environment and launch, and its report line.
#include "NotePageClicksProbe.h"

#include <gtest/gtest.h>

#include <map>

using namespace quorvel;
using NotePageClicksProbe::Settings;

namespace {

// Feeds the settings from a map instead of the process environment. A missing name gives nullopt,
// which keeps an absent variable apart from an empty one.
Settings settingsWith(const std::map<std::string, QString> &environment)
{
    return Settings::read([&](const char *name) -> std::optional<QString> {
        const auto found = environment.find(name);
        return found == environment.end() ? std::nullopt : std::optional(found->second);
    });
}

// Two different corrections meet here: a whole number below one is raised to one, while text that
// is not a whole number, or no value, gives the default of two.
TEST(NotePageClicksProbeTest, RoundsAreAWholeNumberOfAtLeastOneElseTwo)
{
    // "2.5" gives 2 because it is refused, not because it is rounded. " 3" and "3x" are refused as
    // well, so neither spaces nor trailing text are forgiven.
    const std::pair<std::optional<QString>, int> cases[] = {
        {QStringLiteral("3"), 3}, {QStringLiteral("+3"), 3}, {QStringLiteral("1"), 1}, {QStringLiteral("0"), 1},
        {QStringLiteral("-4"), 1}, {QStringLiteral("2.5"), 2}, {QStringLiteral(" 3"), 2}, {QStringLiteral("3x"), 2},
        {QStringLiteral(""), 2}, {QStringLiteral("+"), 2}, {std::nullopt, 2}};
    for (const auto &[value, rounds] : cases) {
        SCOPED_TRACE(value.value_or(QStringLiteral("<absent>")).toStdString());
        std::map<std::string, QString> environment;
        // An absent value leaves the key out of the map, so the reader meets a missing variable
        // and not an empty text.
        if (value)
            environment["PROBE_ROUNDS"] = *value;
        EXPECT_EQ(settingsWith(environment).rounds, rounds);
    }
}

// The values are matched as exact text: "00" does not switch the animation off, "true" does not
// skip the tabs, and "Reverse" does not turn the order round.
TEST(NotePageClicksProbeTest, AnimationSkippingAndOrderAreWholeTextsAndSkippingIgnoresTheOrder)
{
    EXPECT_TRUE(settingsWith({}).animated);
    EXPECT_FALSE(settingsWith({{"PROBE_ANIM", QStringLiteral("0")}}).animated);
    EXPECT_TRUE(settingsWith({{"PROBE_ANIM", QStringLiteral("00")}}).animated);
    EXPECT_TRUE(settingsWith({{"PROBE_SKIP_TABS", QStringLiteral("1")}}).skipTabs);
    EXPECT_FALSE(settingsWith({{"PROBE_SKIP_TABS", QStringLiteral("true")}}).skipTabs);
    EXPECT_TRUE(settingsWith({{"PROBE_ORDER", QStringLiteral("reverse")}}).reverse);
    EXPECT_FALSE(settingsWith({{"PROBE_ORDER", QStringLiteral("Reverse")}}).reverse);
    // With the tabs skipped there is no order to turn round, so reverse stays false even though
    // its variable is set properly.
    EXPECT_FALSE(settingsWith({{"PROBE_ORDER", QStringLiteral("reverse")}, {"PROBE_SKIP_TABS", QStringLiteral("1")}}).reverse);
}

// The id comes from the command line, so anything but a plain UUID gives no id. Results are
// compared as QUuid values, which makes the letter case irrelevant.
TEST(NotePageClicksProbeTest, TheNoteIdMustBeAUuidAfterOpenEntry)
{
    const QString id = QStringLiteral("5E0D0000-0000-4000-8000-000000000001");
    EXPECT_EQ(NotePageClicksProbe::openEntryLaunchId({QStringLiteral("app"), QStringLiteral("--open-entry"), id}), QUuid::fromString(id));
    EXPECT_EQ(NotePageClicksProbe::openEntryLaunchId({QStringLiteral("app"), QStringLiteral("--open-entry"), id.toLower()}),
              QUuid::fromString(id));
    // The last row is a valid id in braces. QUuid itself would accept that form, so the refusal
    // has to come from the probe's own check.
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("app")}, QStringList{QStringLiteral("app"), QStringLiteral("--open-entry")},
          QStringList{QStringLiteral("app"), QStringLiteral("--open-entry"), QStringLiteral("/../../x")},
          QStringList{QStringLiteral("app"), QStringLiteral("--open-entry"), u'{' + id + u'}'}})
        EXPECT_FALSE(NotePageClicksProbe::openEntryLaunchId(arguments)) << arguments.join(u' ').toStdString();
}

TEST(NotePageClicksProbeTest, ListsAreQuotedAndTheTimeWrapsEveryThousandSeconds)
{
    EXPECT_EQ(NotePageClicksProbe::listText({}), QStringLiteral("[]"));
    EXPECT_EQ(NotePageClicksProbe::listText({QStringLiteral("Summary"), QStringLiteral("Tasks")}),
              QStringLiteral("[\"Summary\", \"Tasks\"]"));
    // The whole seconds are 1797000482, which leave 482 modulo 1000; the milliseconds keep their
    // leading zero, giving 482.017.
    EXPECT_EQ(NotePageClicksProbe::reportLine(QDateTime::fromMSecsSinceEpoch(1797000482017, Qt::UTC), QStringLiteral("start ab")),
              QByteArray("482.017 start ab\n"));
    EXPECT_EQ(NotePageClicksProbe::reportLine(QDateTime::fromMSecsSinceEpoch(1797000999999, Qt::UTC), QStringLiteral("x")),
              QByteArray("999.999 x\n"));
    // One millisecond after the line before, the count wraps to zero. The whole seconds are not
    // padded, so it reads 0.000 and not 000.000.
    EXPECT_EQ(NotePageClicksProbe::reportLine(QDateTime::fromMSecsSinceEpoch(1797001000000, Qt::UTC), QStringLiteral("x")),
              QByteArray("0.000 x\n"));
}

} // namespace
