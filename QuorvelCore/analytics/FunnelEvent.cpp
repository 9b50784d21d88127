/*
 * Translates named analytics events into funnel events, and turns funnel pings into JSON and back.
 * The mapping reads typed properties and gives an empty list when the name is not handled or a
 * property it depends on is absent or of another type. Text taken from properties is filtered by
 * `sanitize` before it becomes a step or a detail. Pings are written as one array, which is stored
 * as it is or wrapped as a batch body, and reading them back is all or nothing.
 */
#include "analytics/FunnelEvent.h"

#include "support/Json.h"

#include <nlohmann/json.hpp>

namespace quorvel {
namespace {

// An empty `ord` is left out rather than written as null; `pingFrom` reads the missing key as
// empty again, so a ping survives the round trip unchanged.
Json pingJson(const FunnelPing &ping)
{
    Json object = Json::object();
    object["platform"] = ping.platform.toStdString();
    object["app_version"] = ping.appVersion.toStdString();
    object["event"] = ping.event.toStdString();
    object["step"] = ping.step.toStdString();
    object["detail"] = ping.detail.toStdString();
    if (ping.ord)
        object["ord"] = *ping.ord;
    return object;
}

// Strict about the five texts, which must all be present as strings, but keys it does not know are
// ignored.
std::optional<FunnelPing> pingFrom(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    QString texts[5];
    // The order must match the field order of `FunnelPing`: the texts go into the aggregate by
    // position, so swapping two keys would silently swap two fields.
    const char *keys[] = {"platform", "app_version", "event", "step", "detail"};
    for (int i = 0; i < 5; ++i) {
        const auto found = json.find(keys[i]);
        if (found == json.end() || !found->is_string())
            return std::nullopt;
        texts[i] = QString::fromStdString(found->get<std::string>());
    }
    FunnelPing ping{texts[0], texts[1], texts[2], texts[3], texts[4], std::nullopt};
    // A null `ord` counts as absent, while 3.0 or "3" rejects the whole ping.
    if (const auto ord = json.find("ord"); ord != json.end() && !ord->is_null()) {
        if (!ord->is_number_integer())
            return std::nullopt;
        ping.ord = ord->get<qint64>();
    }
    return ping;
}

// The stored type must be exactly a string. `toString` alone would also turn a number or a bool
// into text, so 5 would pass as "5".
std::optional<QString> stringProperty(const QVariantMap &properties, const QString &key)
{
    const auto found = properties.constFind(key);
    if (found == properties.cend() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

std::optional<bool> boolProperty(const QVariantMap &properties, const QString &key)
{
    const auto found = properties.constFind(key);
    if (found == properties.cend() || found->typeId() != QMetaType::Bool)
        return std::nullopt;
    return found->toBool();
}

// Other numeric types, such as double or unsigned int, give nothing. The callers use the result
// only for `ord`, so the event is still produced, just without its number.
std::optional<qint64> intProperty(const QVariantMap &properties, const QString &key)
{
    const auto found = properties.constFind(key);
    if (found == properties.cend())
        return std::nullopt;
    switch (found->typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return found->toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

QList<FunnelPing> decodeFunnelPings(const QByteArray &bytes)
{
    const std::optional<Json> json = tryParseJson(bytes);
    if (!json || !json->is_array())
        return {};
    QList<FunnelPing> pings;
    for (const Json &element : *json) {
        std::optional<FunnelPing> ping = pingFrom(element);
        // One bad element discards the pings already read too: a good ping followed by a bad one
        // gives an empty list, not one ping.
        if (!ping)
            return {};
        pings.append(std::move(*ping));
    }
    return pings;
}

QByteArray encodeFunnelPings(const QList<FunnelPing> &pings)
{
    Json array = Json::array();
    for (const FunnelPing &ping : pings)
        array.push_back(pingJson(ping));
    return QByteArray::fromStdString(array.dump());
}

QByteArray encodeFunnelBatch(const QList<FunnelPing> &pings)
{
    Json body = Json::object();
    // The encoded array is parsed again so that it nests as a JSON array; assigned as text it
    // would become one quoted string.
    body["events"] = parseJson(encodeFunnelPings(pings));
    return QByteArray::fromStdString(body.dump());
}

namespace FunnelEventMap {

// Characters outside the set are dropped, not replaced: "Voice Note!" becomes "voicenote". The
// limit counts the characters kept, not those read, and text with no allowed character gives an
// empty string.
QString sanitize(const QString &text)
{
    static const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789_=.-");
    QString result;
    for (const QChar c : text.toLower()) {
        if (allowed.contains(c))
            result.append(c);
        if (result.size() == 60)
            break;
    }
    return result;
}

// Puts an underscore before each upper-case letter except at the start, so "HTTPPage" becomes
// "h_t_t_p_page". Spaces are removed only afterwards, by `sanitize`: "Step Two" passes through
// "step _two" to "step_two".
QString snakeCase(const QString &text)
{
    QString result;
    // Whole code points are needed because a letter outside the basic plane takes two QChars, and
    // neither half alone has a case.
    const QList<uint> codePoints = text.toUcs4();
    for (const uint c : codePoints) {
        const char32_t point = char32_t(c);
        if (QChar::isUpper(point)) {
            if (!result.isEmpty())
                result.append(u'_');
            result.append(QString::fromUcs4(&point, 1).toLower());
        } else {
            result.append(QString::fromUcs4(&point, 1));
        }
    }
    return sanitize(result);
}

QList<FunnelEvent> events(const QString &name, const QVariantMap &p)
{
    const auto key = [](const char *text) { return QString::fromLatin1(text); };
    if (name == key("onboarding_step_viewed")) {
        const auto stepName = stringProperty(p, key("name"));
        if (!stepName)
            return {};
        // The values fill `event`, `step`, `detail`, `ord` and `once` in that order.
        return {{key("step_reached"), snakeCase(*stepName), {}, intProperty(p, key("index")), true}};
    }
    if (name == key("onboarding_step_back")) {
        const auto stepName = stringProperty(p, key("name"));
        if (!stepName)
            return {};
        // The one mapping with `once` false: a user can go back to the same step repeatedly, and
        // each time is an event of its own.
        return {{key("step_back"), snakeCase(*stepName), {}, std::nullopt, false}};
    }
    if (name == key("welcome_login_tapped"))
        return {{key("login_tapped"), {}, {}, std::nullopt, true}};
    if (name == key("question_submitted")) {
        const auto questionKey = stringProperty(p, key("key"));
        const auto values = stringProperty(p, key("values"));
        if (!questionKey || !values)
            return {};
        QList<FunnelEvent> answers;
        // Splitting must come before `sanitize`, which would drop the commas and fuse the answers.
        // "work,,Home" gives two events, with details "work" and "home".
        for (const QString &piece : values->split(u',', Qt::SkipEmptyParts))
            answers.append({key("answer"), sanitize(*questionKey), sanitize(piece), std::nullopt, true});
        return answers;
    }
    if (name == key("intro_story_viewed")) {
        const auto story = stringProperty(p, key("story"));
        if (!story)
            return {};
        return {{key("tour_story_reached"), sanitize(*story), {}, intProperty(p, key("index")), true}};
    }
    if (name == key("intro_tour_finished")) {
        // A missing `skipped` counts as finished.
        if (boolProperty(p, key("skipped")).value_or(false))
            return {{key("tour_skipped"), sanitize(stringProperty(p, key("at_story")).value_or(key("unknown"))), {}, std::nullopt, true}};
        return {{key("tour_finished"), {}, {}, std::nullopt, true}};
    }
    if (name == key("analytics_consent_answered")) {
        const auto granted = boolProperty(p, key("granted"));
        // A missing answer gives no event, so that it is not counted as "no".
        if (!granted)
            return {};
        return {{key("consent_answered"), {}, *granted ? key("yes") : key("no"), std::nullopt, true}};
    }
    if (name == key("sign_up_completed")) {
        // Without the flag the sign-up is counted as `signed_in_existing`.
        const bool isNew = boolProperty(p, key("is_new_user")).value_or(false);
        return {{isNew ? key("signed_up") : key("signed_in_existing"), {},
                 sanitize(stringProperty(p, key("method")).value_or(key("unknown"))), std::nullopt, true}};
    }
    static const QStringList sameName{key("onboarding_record_prompt_viewed"), key("onboarding_record_selected"),
                                      key("onboarding_type_selected"),       key("onboarding_capture_skipped"),
                                      key("first_note_result_viewed"),       key("first_note_opened")};
    if (sameName.contains(name))
        return {{name, {}, {}, std::nullopt, true}};
    if (name == key("entry_captured")) {
        // All three properties must match; an absent one counts as a mismatch, because an empty
        // optional never equals a string.
        const bool recording = stringProperty(p, key("source_type")) == key("voice")
            && boolProperty(p, key("has_audio")).value_or(false) && boolProperty(p, key("is_recording")).value_or(false);
        if (!recording)
            return {};
        return {{key("first_recording_completed"), {}, {}, std::nullopt, true}};
    }
    if (name == key("onboarding_completed"))
        return {{key("onboarding_completed"), {}, sanitize(stringProperty(p, key("via")).value_or(QString())), std::nullopt, true}};
    return {};
}

} // namespace FunnelEventMap
} // namespace quorvel
