/*
 * Keeps the notetaker settings in memory over a preferences object and formats two of them as
 * labels. The constructor overrides a member default only where a key is stored; after that the
 * getters answer from memory. Each setter updates the member, then the preference, then emits its
 * signal, so a listener finds the new value in both places.
 */
#include "meetings/NotetakerSettingsStore.h"

#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

#include <cmath>
#include <limits>

namespace quorvel {

namespace {
// These strings are the stored names: changing one leaves the value saved under the old name
// unread, and the default returns.
const QString kNotetakerMaxRecordingKey = QStringLiteral("notetakerMaxRecordingSeconds");
const QString kNotetakerCompanionKey = QStringLiteral("notetakerCompanionOpensAutomatically");
const QString kNotetakerAlertLeadKey = QStringLiteral("notetakerAlertLeadSeconds");
const QString kNotetakerMenuBarKey = QStringLiteral("notetakerShowNextMeetingInMenuBar");
const QString kNotetakerStopWhenCallEndsKey = QStringLiteral("notetakerStopWhenCallEnds");

// The whole count of `seconds / unit`, the largest one for a value no count can hold, 0 for no number.
qint64 notetakerWholeUnits(double seconds, double unit)
{
    // Truncation goes toward zero, so 119 seconds in units of 60 gives 1. The range checks below
    // must come before the cast, which is undefined for a double that qint64 cannot hold.
    const double units = std::trunc(seconds / unit);
    if (std::isnan(units))
        return 0;
    // The largest qint64 rounds up to 2^63 as a double, so the comparison has to include equality.
    if (units >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (units <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(units);
}
} // namespace

NotetakerSettingsStore::NotetakerSettingsStore(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    // A present key is used as stored, without a range check.
    if (m_preferences.contains(kNotetakerAlertLeadKey))
        m_alertLeadSeconds = m_preferences.doubleValue(kNotetakerAlertLeadKey).value_or(0);
    // The default here is true, so without the key check a fresh install would read as false.
    if (m_preferences.contains(kNotetakerMenuBarKey))
        m_showNextMeetingInMenuBar = m_preferences.boolValue(kNotetakerMenuBarKey).value_or(false);
    if (m_preferences.contains(kNotetakerMaxRecordingKey))
        m_maxRecordingSeconds = m_preferences.doubleValue(kNotetakerMaxRecordingKey).value_or(0);
    // Read directly: an absent key and a stored false are both false.
    m_stopWhenCallEnds = m_preferences.boolValue(kNotetakerStopWhenCallEndsKey).value_or(false);
    if (m_preferences.contains(kNotetakerCompanionKey))
        m_companionOpensAutomatically = m_preferences.boolValue(kNotetakerCompanionKey).value_or(false);
}

NotetakerSettingsStore &NotetakerSettingsStore::shared()
{
    // Never deleted, so the reference stays valid until the process ends.
    static auto *store = new NotetakerSettingsStore(SettingsPreferences::standard());
    return *store;
}

// The signal is sent even when the value is unchanged; the other setters do the same.
void NotetakerSettingsStore::setAlertLeadSeconds(double seconds)
{
    m_alertLeadSeconds = seconds;
    m_preferences.setDouble(kNotetakerAlertLeadKey, seconds);
    Q_EMIT alertLeadSecondsChanged();
}

void NotetakerSettingsStore::setShowNextMeetingInMenuBar(bool show)
{
    m_showNextMeetingInMenuBar = show;
    m_preferences.setBool(kNotetakerMenuBarKey, show);
    Q_EMIT showNextMeetingInMenuBarChanged();
}

void NotetakerSettingsStore::setMaxRecordingSeconds(double seconds)
{
    m_maxRecordingSeconds = seconds;
    m_preferences.setDouble(kNotetakerMaxRecordingKey, seconds);
    Q_EMIT maxRecordingSecondsChanged();
}

void NotetakerSettingsStore::setStopWhenCallEnds(bool stop)
{
    m_stopWhenCallEnds = stop;
    m_preferences.setBool(kNotetakerStopWhenCallEndsKey, stop);
    Q_EMIT stopWhenCallEndsChanged();
}

void NotetakerSettingsStore::setCompanionOpensAutomatically(bool opens)
{
    m_companionOpensAutomatically = opens;
    m_preferences.setBool(kNotetakerCompanionKey, opens);
    Q_EMIT companionOpensAutomaticallyChanged();
}

QString NotetakerSettingsStore::leadLabel(double seconds)
{
    // 59.9 gives "59 sec" and 90 gives "1 min", since parts of a unit are dropped.
    if (seconds < 60)
        return QString::number(notetakerWholeUnits(seconds, 1)) + QStringLiteral(" sec");
    return QString::number(notetakerWholeUnits(seconds, 60)) + QStringLiteral(" min");
}

QString NotetakerSettingsStore::limitLabel(double seconds)
{
    // Written as a negation so that NaN also reads as "Off".
    if (!(seconds > 0))
        return QStringLiteral("Off");
    // 14400 gives "4 hours"; 5400 is cut to 1 and gives "1 hour".
    const qint64 whole = notetakerWholeUnits(seconds, 3600);
    if (whole == 1)
        return QStringLiteral("1 hour");
    return QString::number(whole) + QStringLiteral(" hours");
}

} // namespace quorvel
