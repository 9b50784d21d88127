/*
 * Filters property maps against fixed tables before they are reported. eventProperties finds the
 * event's table in the catalogue and copies the pairs whose key is listed and whose stored type
 * passes hasType; peopleProperties applies a key pattern and a type rule instead. Both build a new
 * map, leave the input as it was, and log the names of what they drop but not the values. The
 * tables are built on first use and only read afterwards.
 */
#include "analytics/AnalyticsAllowList.h"

#include "support/Logger.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace quorvel::AnalyticsAllowList {
namespace {

enum class ValueType { text, boolean, integer, number, date };

using KeyTypes = QHash<QString, ValueType>;

// Event name to permitted keys. An empty table still makes an event known: onboarding_started is
// accepted and loses every property it carries, while an unlisted name is refused as an event.
const QHash<QString, KeyTypes> &catalogue()
{
    // The lambda runs once, at the first call, and later calls return the same object.
    // eventProperties depends on that when it compares an iterator from one call with the end from
    // another.
    static const QHash<QString, KeyTypes> events = [] {
        const auto text = ValueType::text;
        const auto boolean = ValueType::boolean;
        const auto integer = ValueType::integer;
        const auto number = ValueType::number;
        // Shared by dictation_completed and polish_completed, so a key added here is opened for
        // both.
        const KeyTypes outcome{{u"outcome"_s, text}, {u"character_count"_s, integer}, {u"is_first"_s, boolean}};
        const KeyTypes app{{u"app"_s, text}};
        return QHash<QString, KeyTypes>{
            {u"app_opened"_s, {{u"is_cold_launch"_s, boolean}}},
            {u"entry_captured"_s,
             {{u"source_type"_s, text}, {u"has_audio"_s, boolean}, {u"duration_seconds"_s, number},
              {u"is_recording"_s, boolean}, {u"is_first"_s, boolean}}},
            {u"call_detection_prompt_shown"_s, app},
            {u"call_detection_prompt_accepted"_s, app},
            {u"dictation_completed"_s, outcome},
            {u"polish_completed"_s, outcome},
            {u"ask_dodor_query"_s,
             {{u"has_project_scope"_s, boolean}, {u"pinned_entry_count"_s, integer}, {u"is_first"_s, boolean}}},
            {u"question_answered"_s, {{u"key"_s, text}, {u"value"_s, text}}},
            {u"onboarding_started"_s, {}},
            {u"onboarding_step_viewed"_s, {{u"step"_s, text}}},
            {u"onboarding_beat_result"_s, {{u"beat"_s, text}, {u"surface"_s, text}, {u"result"_s, text}}},
            {u"onboarding_completed"_s,
             {{u"completed"_s, boolean}, {u"dictation_tried"_s, boolean}, {u"note_tried"_s, boolean},
              {u"accessibility"_s, boolean}, {u"microphone"_s, boolean}, {u"system_audio"_s, boolean},
              {u"calendar_connected"_s, boolean}, {u"steps_seen"_s, integer}}},
            {u"iphone_promo_shown"_s, {}},
            {u"iphone_promo_dismissed"_s, {}},
            {u"iphone_promo_link_opened"_s, {}},
            {u"sign_up_completed"_s, {{u"method"_s, text}, {u"is_new_user"_s, boolean}}},
            {u"task_created"_s,
             {{u"source"_s, text}, {u"priority"_s, text}, {u"has_project"_s, boolean},
              {u"assigned_to_user"_s, boolean}, {u"is_first"_s, boolean}}},
            {u"task_completed"_s,
             {{u"completed"_s, boolean}, {u"was_auto_added"_s, boolean}, {u"has_entry"_s, boolean}}},
        };
    }();
    return events;
}

const Logger &log()
{
    static const Logger logger(u"Analytics"_s);
    return logger;
}

// Looks at the type the QVariant holds and converts nothing: the text "3" is not an integer. A
// whole number also passes as a number, so duration_seconds may be 12 or 12.5, but character_count
// refuses 12.0.
bool hasType(const QVariant &value, ValueType type)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return type == ValueType::text;
    case QMetaType::Bool:
        return type == ValueType::boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return type == ValueType::integer || type == ValueType::number;
    case QMetaType::Double:
    case QMetaType::Float:
        return type == ValueType::number;
    case QMetaType::QDateTime:
        return type == ValueType::date;
    // An invalid QVariant, a list or an unsigned 64-bit integer ends here, so its property is
    // dropped whatever the key.
    default:
        return false;
    }
}

} // namespace

bool isCatalogueEvent(const QString &event)
{
    // The match is exact, letter case included.
    return catalogue().contains(event);
}

QVariantMap eventProperties(const QString &event, const QVariantMap &properties)
{
    const auto found = catalogue().constFind(event);
    if (found == catalogue().cend()) {
        log().warning(u"🚫", u"Dropped an event outside the catalogue: "_s + event);
        // A known event with no permitted property gives an empty map as well, so a caller that
        // must tell the two apart asks isCatalogueEvent.
        return {};
    }
    QVariantMap allowed;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const auto type = found->constFind(it.key());
        // The end check has to come first, because an unlisted key leaves no type to dereference.
        if (type != found->cend() && hasType(it.value(), *type))
            allowed.insert(it.key(), it.value());
        else
            log().warning(u"🚫", u"Dropped the property "_s + it.key() + u" of "_s + event);
    }
    return allowed;
}

namespace {

// The first-run answers, one text of option values per catalogue question.
const QSet<QString> &onboardingAnswerProperties()
{
    // These keys are matched whole: another key that merely starts with "onboarding_" is dropped
    // until it is added here.
    static const QSet<QString> keys{u"onboarding_role"_s, u"onboarding_capture_method"_s, u"onboarding_goal"_s,
                                    u"onboarding_referral_source"_s};
    return keys;
}

} // namespace

QVariantMap peopleProperties(const QVariantMap &properties)
{
    QVariantMap allowed;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Name and type must both fit. "first_dictation_at" passes with a QDateTime, but is
        // dropped when the same moment arrives as text.
        const bool firstUseDate = it.key().startsWith(u"first_") && it.key().endsWith(u"_at")
            && it.value().typeId() == QMetaType::QDateTime;
        const bool onboardingAnswer = onboardingAnswerProperties().contains(it.key()) && it.value().typeId() == QMetaType::QString;
        if (firstUseDate || onboardingAnswer)
            allowed.insert(it.key(), it.value());
        else
            log().warning(u"🚫", u"Dropped the profile property "_s + it.key());
    }
    return allowed;
}

} // namespace quorvel::AnalyticsAllowList
