/*
 * Remembers which of the modes the user has tried and decides whether the card presenting them is
 * still shown. Used modes and the dismissal are read from the preferences once, at construction,
 * and afterwards kept in memory, with each change written back before its signal goes out. A
 * change made to those preferences elsewhere is therefore not noticed by a living tracker.
 */
#include "onboarding/ModeUsageTracker.h"

#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

namespace {
// Both keys name saved data: changing one makes existing progress or a dismissal look as if it
// never happened.
const QString kModesUsedKey = QStringLiteral("mac.modes.used");
const QString kModesCardDismissedKey = QStringLiteral("mac.modes.cardDismissed");
} // namespace

// These names are also the stored format. Renaming one makes entries already saved under it
// unreadable, and the constructor then drops them.
QString toString(FourWaysMode mode)
{
    switch (mode) {
    case FourWaysMode::dictation: return QStringLiteral("dictation");
    case FourWaysMode::quickNote: return QStringLiteral("quickNote");
    case FourWaysMode::call: return QStringLiteral("call");
    case FourWaysMode::meeting: return QStringLiteral("meeting");
    }
    return {};
}

std::optional<FourWaysMode> parseFourWaysMode(const QString &text)
{
    for (const FourWaysMode mode : allFourWaysModes()) {
        if (toString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

// Parsing searches this list and the card compares against its size, so a new mode has to be added
// here as well as to `toString`.
QList<FourWaysMode> allFourWaysModes()
{
    return {FourWaysMode::dictation, FourWaysMode::quickNote, FourWaysMode::call, FourWaysMode::meeting};
}

ModeUsageTracker::ModeUsageTracker(Preferences &preferences, bool forceShowCard, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_forceShowCard(forceShowCard)
{
    // Names of no mode (written by another version) are dropped.
    for (const QString &name : m_preferences.stringListValue(kModesUsedKey).value_or(QStringList())) {
        if (const auto mode = parseFourWaysMode(name))
            m_used.insert(*mode);
    }
    m_dismissed = m_preferences.boolValue(kModesCardDismissedKey).value_or(false);
}

ModeUsageTracker &ModeUsageTracker::shared()
{
    // Created on first use and never deleted, so no destructor runs at exit. The first call should
    // come after the application object exists, because the arguments are read only then.
    static auto *tracker =
        new ModeUsageTracker(SettingsPreferences::standard(), forceShowCard(QCoreApplication::arguments()));
    return *tracker;
}

bool ModeUsageTracker::forceShowCard(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--force-four-ways"))
        || arguments.contains(QStringLiteral("--force-three-ways"));
}

void ModeUsageTracker::markUsed(FourWaysMode mode)
{
    if (m_used.contains(mode))
        return;
    m_used.insert(mode);
    QStringList names;
    for (const FourWaysMode used : std::as_const(m_used))
        names.append(toString(used));
    // Sorting makes the stored list independent of the set's iteration order.
    names.sort();
    m_preferences.setStringList(kModesUsedKey, names);
    Q_EMIT usedChanged();
}

bool ModeUsageTracker::shouldShowCard() const
{
    // The forcing argument outranks both a dismissal and a complete set of used modes.
    if (m_forceShowCard)
        return true;
    if (m_dismissed)
        return false;
    // With three of the four modes used the card still shows; the fourth hides it for good, since
    // modes are never removed from the set here.
    return m_used.size() < allFourWaysModes().size();
}

void ModeUsageTracker::dismissCard()
{
    m_dismissed = true;
    m_preferences.setBool(kModesCardDismissedKey, true);
    Q_EMIT dismissedChanged();
}

} // namespace quorvel
