/*
 * Looks up category data in one static table, whose row order must match the enum, because a
 * category's numeric value is its row index. Text goes the other way by a scan over the raw
 * values. The page to show is settled by resolve, which takes the launch argument's category
 * first, then the stored text, then account. The sidebar's grouping is a separate list, so a new
 * category needs an enum case, a table row in the same position and a place in a section.
 */
#include "SettingsCategory.h"

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;

namespace quorvel::SettingsCategories {

namespace {

struct Row
{
    SettingsCategory category;
    QString raw;
    QString title;
    QString symbol;
    Color tint;
};

// The desktop's standard accents (light appearance).
Color standard(int red, int green, int blue) { return Color::rgb255(red, green, blue); }

// The table is built on the first call and lives until the process ends, so references to its rows
// stay valid.
const QList<Row> &rows()
{
    static const QList<Row> table{
        {SettingsCategory::account, u"account"_s, u"Account"_s, u"person.fill"_s, Color::brandPink()},
        {SettingsCategory::people, u"people"_s, u"People"_s, u"person.2.fill"_s, standard(52, 199, 89)},
        {SettingsCategory::team, u"team"_s, u"Team"_s, u"person.3.fill"_s, standard(88, 86, 214)},
        {SettingsCategory::appearance, u"appearance"_s, u"Appearance"_s, u"circle.lefthalf.filled"_s, standard(48, 176, 199)},
        {SettingsCategory::privacy, u"privacy"_s, u"Privacy"_s, u"hand.raised.fill"_s, standard(88, 86, 214)},
        {SettingsCategory::notifications, u"notifications"_s, u"Notifications"_s, u"bell.fill"_s, standard(255, 204, 0)},
        {SettingsCategory::tuvoActions, u"tuvoActions"_s, u"Tuvo Actions"_s, u"wand.and.stars"_s, Color::brandPink()},
        {SettingsCategory::startup, u"startup"_s, u"Startup"_s, u"power"_s, standard(50, 173, 230)},
        {SettingsCategory::recording, u"recording"_s, u"Recording"_s, u"mic.fill"_s, standard(255, 59, 48)},
        {SettingsCategory::dictation, u"dictation"_s, u"Dictation"_s, u"waveform"_s, standard(175, 82, 222)},
        {SettingsCategory::focusTimer, u"focusTimer"_s, u"Focus Timer"_s, u"timer"_s, standard(48, 176, 199)},
        {SettingsCategory::readAloud, u"readAloud"_s, u"Read Aloud"_s, u"speaker.wave.2.fill"_s, standard(0, 199, 190)},
        {SettingsCategory::calendar, u"calendar"_s, u"Notetaker"_s, u"video.badge.waveform"_s, standard(0, 122, 255)},
        {SettingsCategory::connectors, u"connectors"_s, u"Claude Connectors"_s, u"sparkles"_s, Color{0.83, 0.48, 0.34, 1}},
        {SettingsCategory::claudeCode, u"claudeCode"_s, u"Claude Code"_s, u"terminal.fill"_s, Color{0.72, 0.38, 0.26, 1}},
        {SettingsCategory::help, u"help"_s, u"Help & Feedback"_s, u"questionmark.circle.fill"_s, Color::systemGray()},
    };
    return table;
}

// Uses the enum value as an index: team is 2 and gets the third row. A row inserted out of enum
// order would give the categories after it the wrong title, symbol and tint.
const Row &row(SettingsCategory category)
{
    return rows().at(static_cast<qsizetype>(category));
}

} // namespace

const QList<SettingsCategory> &all()
{
    // Derived from the table once, so the list follows the row order and needs no upkeep of its
    // own.
    static const QList<SettingsCategory> cases = [] {
        QList<SettingsCategory> list;
        for (const Row &entry : rows())
            list.append(entry.category);
        return list;
    }();
    return cases;
}

QString rawValue(SettingsCategory category) { return row(category).raw; }
QString title(SettingsCategory category) { return row(category).title; }
QString symbol(SettingsCategory category) { return row(category).symbol; }
Color tint(SettingsCategory category) { return row(category).tint; }

QString sidebarLabel(SettingsCategory category)
{
    return category == SettingsCategory::connectors ? u"Connectors"_s : title(category);
}

// Compares the whole text exactly: "team" gives the category, while "Team", which is its title,
// gives none.
std::optional<SettingsCategory> fromRawValue(const QString &text)
{
    for (const Row &entry : rows())
        if (entry.raw == text)
            return entry.category;
    return std::nullopt;
}

const QList<SidebarSection> &sidebarSections()
{
    using enum SettingsCategory;
    // The account category is in none of these sections; a category left out here still resolves
    // from text but has no sidebar entry.
    static const QList<SidebarSection> sections{
        {u"General"_s, {people, team, notifications, tuvoActions, startup, appearance, privacy}},
        {u"Capture"_s, {recording, dictation, focusTimer, readAloud}},
        {u"Integrations"_s, {calendar, connectors, claudeCode}},
        {QString(), {help}},
    };
    return sections;
}

std::optional<SettingsCategory> launchOverrideIn(const QStringList &arguments)
{
    // Matches a whole argument, so "--settings-page=team" is not found. With the flag at index 1
    // of three arguments the value is read at index 2; with only two arguments, 2 >= 2 ends the
    // lookup before reading past the end.
    const qsizetype at = arguments.indexOf(u"--settings-page"_s);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return fromRawValue(arguments.at(at + 1));
}

const std::optional<SettingsCategory> &launchOverride()
{
    // The first call fixes the answer, so it must come after the application object exists, since
    // the arguments are read from it.
    static const std::optional<SettingsCategory> once = launchOverrideIn(QCoreApplication::arguments());
    return once;
}

SettingsCategory resolve(const std::optional<QString> &stored, const std::optional<SettingsCategory> &override)
{
    if (override)
        return *override;
    // Text that no longer names a category falls back the same way as no text at all.
    return stored ? fromRawValue(*stored).value_or(SettingsCategory::account) : SettingsCategory::account;
}

} // namespace quorvel::SettingsCategories
