#include "notes/EisenhowerQuadrant.h"

#include <array>

namespace quorvel {

namespace {

constexpr std::array<const char16_t *, 4> kTexts{u"q1", u"q2", u"q3", u"q4"};
constexpr std::array<const char16_t *, 4> kColumns{u"do_first", u"schedule", u"delegate", u"eliminate"};

} // namespace

QString toString(EisenhowerQuadrant quadrant)
{
    return QString::fromUtf16(kTexts[static_cast<std::size_t>(quadrant)]);
}

std::optional<EisenhowerQuadrant> parseEisenhowerQuadrant(QStringView text)
{
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        if (text == QStringView(kTexts[i]))
            return static_cast<EisenhowerQuadrant>(i);
    }
    return std::nullopt;
}

QString columnText(EisenhowerQuadrant quadrant)
{
    return QString::fromUtf16(kColumns[static_cast<std::size_t>(quadrant)]);
}

} // namespace quorvel
