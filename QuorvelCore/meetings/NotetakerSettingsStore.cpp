#include "meetings/NotetakerSettingsStore.h"

#include "preferences/Preferences.h"
#include "preferences/SettingsPreferences.h"

#include <cmath>
#include <limits>

namespace quorvel {

namespace {
const QString kNotetakerMaxRecordingKey = QStringLiteral("notetakerMaxRecordingSeconds");
const QString kNotetakerCompanionKey = QStringLiteral("notetakerCompanionOpensAutomatically");
const QString kNotetakerAlertLeadKey = QStringLiteral("notetakerAlertLeadSeconds");
const QString kNotetakerMenuBarKey = QStringLiteral("notetakerShowNextMeetingInMenuBar");
} // namespace

NotetakerSettingsStore::NotetakerSettingsStore(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    // A present key is used as stored, without a range check.
    if (m_preferences.contains(kNotetakerAlertLeadKey))
        m_alertLeadSeconds = m_preferences.doubleValue(kNotetakerAlertLeadKey).value_or(0);
    if (m_preferences.contains(kNotetakerMenuBarKey))
        m_showNextMeetingInMenuBar = m_preferences.boolValue(kNotetakerMenuBarKey).value_or(false);
    if (m_preferences.contains(kNotetakerMaxRecordingKey))
        m_maxRecordingSeconds = m_preferences.doubleValue(kNotetakerMaxRecordingKey).value_or(0);
    if (m_preferences.contains(kNotetakerCompanionKey))
        m_companionOpensAutomatically = m_preferences.boolValue(kNotetakerCompanionKey).value_or(false);
}

NotetakerSettingsStore &NotetakerSettingsStore::shared()
{
    static auto *store = new NotetakerSettingsStore(SettingsPreferences::standard());
    return *store;
}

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

void NotetakerSettingsStore::setCompanionOpensAutomatically(bool opens)
{
    m_companionOpensAutomatically = opens;
    m_preferences.setBool(kNotetakerCompanionKey, opens);
    Q_EMIT companionOpensAutomaticallyChanged();
}

QString NotetakerSettingsStore::limitLabel(double seconds)
{
    if (!(seconds > 0))
        return QStringLiteral("Off");
    const double hours = std::trunc(seconds / 3600);
    // A value no whole count can hold is shown as the largest one rather than overflowing.
    const qint64 whole = hours >= double(std::numeric_limits<qint64>::max())
                             ? std::numeric_limits<qint64>::max()
                             : qint64(hours);
    if (whole == 1)
        return QStringLiteral("1 hour");
    return QString::number(whole) + QStringLiteral(" hours");
}

} // namespace quorvel
