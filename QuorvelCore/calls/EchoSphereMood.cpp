/*
 * Converts moods to and from their names and raw numbers. Both name functions search one table, so
 * a name that toString writes can be parsed back.
 */
#include "calls/EchoSphereMood.h"

#include <array>
#include <utility>

namespace quorvel {

namespace {
// A new mood needs an entry here, or toString returns a null string for it.
constexpr std::array moods{std::pair{EchoSphereMood::resting, u"resting"},     std::pair{EchoSphereMood::listening, u"listening"},
                           std::pair{EchoSphereMood::thinking, u"thinking"},   std::pair{EchoSphereMood::speaking, u"speaking"},
                           std::pair{EchoSphereMood::searching, u"searching"}, std::pair{EchoSphereMood::saved, u"saved"}};
}

QString toString(EchoSphereMood mood)
{
    for (const auto &[value, text] : moods)
        if (value == mood)
            return QString::fromUtf16(text);
    return {};
}

// The match is exact and case-sensitive: "Saved" gives none.
std::optional<EchoSphereMood> parseEchoSphereMood(const QString &text)
{
    for (const auto &[value, name] : moods)
        if (text == QStringView(name))
            return value;
    return std::nullopt;
}

std::optional<EchoSphereMood> echoSphereMoodFromRaw(int raw)
{
    // Relies on the moods being numbered without gaps, with resting first and saved last.
    if (raw < int(EchoSphereMood::resting) || raw > int(EchoSphereMood::saved))
        return std::nullopt;
    return EchoSphereMood(raw);
}

} // namespace quorvel
