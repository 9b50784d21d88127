/*
 * Checks small value types and text rules by comparing them with literal expected results, mostly
 * in tables whose rows a loop runs through one common set of expectations. The route and Ask
 * identity tests pair equality with hashing, because values used as set keys must agree on both.
 * The launch tests feed argument lists to static readers and compare the route, flags or value
 * that comes out. The last test is the stateful one: it changes shortcuts in a registry and
 * watches the hint text and its change signal. The three UUIDs at the top are shared by the route
 * and identity tests.
 */
#include "AccountCard.h"
#include "AskSurfaceIdentity.h"
#include "LaunchRoutes.h"
#include "SidebarRoute.h"

#include "InMemoryShortcutRegistry.h"
#include "ReadAloudCoordinator.h"
#include "preferences/InMemoryPreferences.h"

#include "support/UuidText.h"

#include <QtCore/QSet>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

using Kind = SidebarRoute::Kind;

// The parse result is dereferenced during static initialisation, so these literals must be
// well-formed UUID text. This one and routeT are in lower case while the ids expected below are in
// upper case, which makes the id tests cover case conversion too.
const QUuid routeA = *parseUuidText(QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"));
const QUuid routeB = *parseUuidText(QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"));
const QUuid routeT = *parseUuidText(QStringLiteral("ffeeddcc-bbaa-4998-8776-655443322110"));

TEST(SidebarRoute, idsAreTheFixedWordsOrThePrefixedUpperCaseUuid)
{
    const struct
    {
        SidebarRoute route;
        const char *id;
    } cases[] = {
        {SidebarRoute::fixed(Kind::dashboard), "dashboard"},
        {SidebarRoute::fixed(Kind::chats), "chats"},
        {SidebarRoute::fixed(Kind::media), "media"},
        {SidebarRoute::fixed(Kind::actions), "actions"},
        {SidebarRoute::fixed(Kind::ask), "ask"},
        {SidebarRoute::fixed(Kind::dodorGraph), "dodorGraph"},
        {SidebarRoute::fixed(Kind::dictation), "dictation"},
        {SidebarRoute::forProject(routeA), "project-6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B"},
        // The folder's id alone: the project does not enter it.
        {SidebarRoute::forTheme(routeA, routeT), "theme-FFEEDDCC-BBAA-4998-8776-655443322110"},
        {SidebarRoute::forTheme(routeB, routeT), "theme-FFEEDDCC-BBAA-4998-8776-655443322110"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.route.id(), QString::fromLatin1(c.id));
        // Relies on the enum declaring the payload-free kinds before project. Those must survive
        // the round trip from id back to route; a fixed kind declared after project would silently
        // skip this check.
        if (c.route.kind < Kind::project)
            EXPECT_EQ(SidebarRoute::fixedNamed(c.route.id()), c.route);
    }
    // "project-" is 8 characters and a UUID without braces is 36, giving 44; "theme-" is 6, giving
    // 42.
    EXPECT_EQ(SidebarRoute::forProject(routeA).id().size(), 44);
    EXPECT_EQ(SidebarRoute::forTheme(routeA, routeT).id().size(), 42);
    // A payload kind's bare word names no fixed route, and the lookup is case-sensitive.
    EXPECT_FALSE(SidebarRoute::fixedNamed(QStringLiteral("project")));
    EXPECT_FALSE(SidebarRoute::fixedNamed(QStringLiteral("Dashboard")));
}

TEST(SidebarRoute, equalityAndHashFollowCaseAndEveryPayloadUuid)
{
    const struct
    {
        const char *what;
        SidebarRoute a;
        SidebarRoute b;
        bool equal;
    } cases[] = {
        {"dashboard with itself", SidebarRoute::fixed(Kind::dashboard), SidebarRoute::fixed(Kind::dashboard), true},
        {"ask with itself", SidebarRoute::fixed(Kind::ask), SidebarRoute::fixed(Kind::ask), true},
        {"dashboard and chats", SidebarRoute::fixed(Kind::dashboard), SidebarRoute::fixed(Kind::chats), false},
        {"one project", SidebarRoute::forProject(routeA), SidebarRoute::forProject(routeA), true},
        {"two projects", SidebarRoute::forProject(routeA), SidebarRoute::forProject(routeB), false},
        {"one folder under two projects", SidebarRoute::forTheme(routeA, routeT), SidebarRoute::forTheme(routeB, routeT), false},
        {"one folder, one project", SidebarRoute::forTheme(routeA, routeT), SidebarRoute::forTheme(routeA, routeT), true},
        {"project u and folder u of u", SidebarRoute::forProject(routeA), SidebarRoute::forTheme(routeA, routeA), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // Unequal routes may legally share a hash, so the table demands matching hashes for equal
        // pairs and nothing of the others.
        if (c.equal)
            EXPECT_EQ(qHash(c.a), qHash(c.b)) << c.what;
    }
    // A folder under two projects: same id, two keys of a set.
    const QSet<SidebarRoute> keys{SidebarRoute::forTheme(routeA, routeT), SidebarRoute::forTheme(routeB, routeT),
                                  SidebarRoute::forTheme(routeA, routeT)};
    // Three routes go in and the third repeats the first, so two remain. Comparing routes by id()
    // would leave one, since both folders have the same id.
    EXPECT_EQ(keys.size(), 2);
    // Stricter than a set needs: the project has to be mixed into the hash as well as the folder.
    EXPECT_NE(qHash(SidebarRoute::forTheme(routeA, routeT)), qHash(SidebarRoute::forTheme(routeB, routeT)));
    // The hash of a payload-free case is fed its index only.
    QtPrivate::QHashCombine combine;
    // With seed 7, dashboard must hash as index 0 and dictation as index 6, so reordering the
    // fixed kinds can break these two lines even when equality still works.
    EXPECT_EQ(qHash(SidebarRoute::fixed(Kind::dashboard), 7), combine(size_t(7), 0));
    EXPECT_EQ(qHash(SidebarRoute::fixed(Kind::dictation), 7), combine(size_t(7), 6));
}

// Pins compare as an ordered list in which duplicates count: {A, B} differs from {B, A}, and {A}
// from {A, A}. Seeds compare exactly, down to a trailing space, and having no seed is different
// from having an empty one.
TEST(AskSurfaceIdentity, equalWhenPinsInOrderAndSeedsMatch)
{
    using Seed = std::optional<QString>;
    const struct
    {
        const char *what;
        AskSurfaceIdentity a;
        AskSurfaceIdentity b;
        bool equal;
    } cases[] = {
        {"both empty", {{}, std::nullopt}, {{}, std::nullopt}, true},
        {"same pins, same seed", {{routeA, routeB}, Seed(u"why"_s)}, {{routeA, routeB}, Seed(u"why"_s)}, true},
        {"order of pins", {{routeA, routeB}, std::nullopt}, {{routeB, routeA}, std::nullopt}, false},
        {"one pin more", {{routeA}, std::nullopt}, {{routeA, routeA}, std::nullopt}, false},
        {"absent and empty seed", {{}, std::nullopt}, {{}, Seed(QString())}, false},
        {"seed text", {{}, Seed(u"a"_s)}, {{}, Seed(u"a "_s)}, false},
    };
    // Unlike the route table, unequal rows must also hash differently here. A new row whose hashes
    // happen to collide would fail even if equality is right.
    for (const auto &c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        if (c.equal)
            EXPECT_EQ(qHash(c.a), qHash(c.b)) << c.what;
        else
            EXPECT_NE(qHash(c.a), qHash(c.b)) << c.what;
    }
}

// "Later" refers to a fixed ranking, not to the position on the command line. From weakest to
// strongest the rows give entry, dodor, media, map, actions: the row that starts with
// --open-actions and ends with --open-entry still yields actions. --open-project gives no route of
// its own and cancels the one from --open-entry.
TEST(LaunchRoutes, laterSwitchesWinTheRouteAndOpenProjectSilencesOpenEntry)
{
    const struct
    {
        QStringList arguments;
        std::optional<Kind> route;
    } cases[] = {
        {{}, std::nullopt},
        {{u"--open-entry"_s, u"9B1DEB4D-3B7D-4BAD-9BDD-2B0D7B3DCB6D"_s}, Kind::chats},
        {{u"--open-entry"_s, u"x"_s, u"--open-project"_s, u"first"_s}, std::nullopt},
        {{u"--open-entry"_s, u"--open-dodor"_s}, Kind::dodorGraph},
        {{u"--open-dodor"_s, u"--open-media"_s}, Kind::media},
        {{u"--open-actions"_s, u"--open-media"_s}, Kind::actions},
        {{u"--open-map"_s, u"--open-media"_s}, Kind::dodorGraph},
        {{u"--open-actions"_s, u"--open-map"_s, u"--open-media"_s, u"--open-dodor"_s, u"--open-entry"_s}, Kind::actions},
        // A switch matches a whole element only.
        {{u"--open-media=1"_s, u"--OPEN-ACTIONS"_s}, std::nullopt},
    };
    for (const auto &c : cases) {
        const LaunchRoutes launch = LaunchRoutes::read(c.arguments);
        EXPECT_EQ(launch.route, c.route ? std::optional(SidebarRoute::fixed(*c.route)) : std::nullopt)
            << c.arguments.join(u' ').toStdString();
    }
    // These switches set independent flags and leave the route empty, so they can be combined.
    const LaunchRoutes all = LaunchRoutes::read({u"--open-settings"_s, u"--open-dictionary"_s, u"--new-project"_s});
    EXPECT_TRUE(all.openSettings);
    EXPECT_TRUE(all.openDictionary);
    EXPECT_TRUE(all.newProject);
    EXPECT_FALSE(all.route);

    // When the switch is repeated, the value after its first occurrence is taken: "first", not
    // "x".
    EXPECT_EQ(LaunchRoutes::openProjectValue({u"app"_s, u"--open-project"_s, u"first"_s, u"--open-project"_s, u"x"_s}),
              u"first"_s);
    // There is no value when the switch is the last argument, nor when it is joined to its value
    // by an equals sign.
    EXPECT_FALSE(LaunchRoutes::openProjectValue({u"app"_s, u"--open-project"_s}));
    EXPECT_FALSE(LaunchRoutes::openProjectValue({u"app"_s, u"--open-project=first"_s}));
}

TEST(AccountCard, initialsFromTheDisplayName)
{
    const auto profileNamed = [](const char *fullName) {
        UserProfile profile;
        profile.fullName = QString::fromUtf8(fullName);
        return std::optional(profile);
    };
    // Without a profile the result is "T". One word gives its first two characters, or one if it
    // has no more; several words give the first character of the first two, so "mara van der berg"
    // becomes MV, not MB. Extra spaces are ignored and letters are upper-cased, accented ones
    // included.
    const struct
    {
        std::optional<UserProfile> profile;
        const char *initials;
    } cases[] = {
        {std::nullopt, "T"},
        {profileNamed("mara"), "MA"},
        {profileNamed("m"), "M"},
        {profileNamed("mara van der berg"), "MV"},
        {profileNamed("  mara   jones "), "MJ"},
        {profileNamed("élodie"), "ÉL"},
        // An emoji made of several code units stays whole.
        {profileNamed("👩‍💻 dev"), "👩‍💻D"},
        {profileNamed("😀x"), "😀X"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AccountCard::accountInitials(c.profile), QString::fromUtf8(c.initials)) << c.initials;
}

TEST(ReadAloudCoordinator, theToolbarHintSpellsOutTheShortcutWhenOneIsSet)
{
    // Declaration order matters: the registry is built on the preferences and the coordinator on
    // the registry, and locals are destroyed in reverse, so each outlives what was built on it.
    InMemoryPreferences preferences;
    InMemoryShortcutRegistry shortcuts(preferences);
    ReadAloudCoordinator readAloud(&shortcuts);
    int changes = 0;
    QObject::connect(&readAloud, &ReadAloudCoordinator::hintTextChanged, [&changes] { ++changes; });
    // No shortcut has been set yet, so this also pins the combination a registry over fresh
    // preferences starts with.
    EXPECT_EQ(readAloud.hintText(), u"Read aloud — select an area or paste text. With text selected in any app, press "
                                    u"Shift + Super + R."_s);
    // Clearing the shortcut drops the whole second sentence along with the full stop that
    // separated it.
    shortcuts.setShortcut(GlobalShortcutName::readAloud, std::nullopt);
    EXPECT_EQ(readAloud.hintText(), u"Read aloud — select an area or paste text"_s);
    shortcuts.setShortcut(GlobalShortcutName::polishSelection, std::nullopt);
    // Counted after both edits: clearing read-aloud brings the count to 1, and clearing the other
    // shortcut must leave it there.
    EXPECT_EQ(changes, 1) << "only the read-aloud shortcut changes the hint";
}

} // namespace
