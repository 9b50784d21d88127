/*
 * Keeps the wording of the carry-over prompt in one table with a row per type, which the functions
 * here read. Going from a type to its texts picks a row by the enum's numeric value, while parsing
 * goes the other way and scans the rows for a matching raw text. The raw text is the form that
 * travels in a notification's user information.
 */
#include "localnotifications/CarryoverType.h"

#include <array>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

struct CarryoverTexts
{
    CarryoverType type;
    QString raw;
    QString title;
    QString message;
    QString primaryButtonTitle;
    QString secondaryButtonTitle;
};

const std::array<CarryoverTexts, 3> &carryoverTexts()
{
    static const std::array<CarryoverTexts, 3> texts = {{
        {CarryoverType::evening, u"evening"_s, u"Wrap up your day 🌙"_s,
         u"You have unfinished tasks from today. Would you like to carry them over to tomorrow?"_s,
         u"Carry Over All"_s, u"Review Later"_s},
        {CarryoverType::morning, u"morning"_s, u"Fresh start 🌅"_s,
         u"These tasks were carried over from yesterday. Ready to tackle them today?"_s, u"Let's do this!"_s,
         u"Reschedule"_s},
        {CarryoverType::appLaunch, u"appLaunch"_s, u"Welcome back! 👋"_s,
         u"We found incomplete tasks from previous days. Would you like to move them to today?"_s,
         u"Move to Today"_s, u"Not Now"_s},
    }};
    return texts;
}

const CarryoverTexts &textsOf(CarryoverType type)
{
    // The row index is the enum value, so appLaunch (2) reads the third row; a reordered table
    // would give another type's texts without an error.
    return carryoverTexts().at(std::size_t(type));
}

} // namespace

QString toString(CarryoverType type)
{
    return textsOf(type).raw;
}

std::optional<CarryoverType> parseCarryoverType(QStringView text)
{
    for (const CarryoverTexts &texts : carryoverTexts()) {
        if (text == texts.raw)
            return texts.type;
    }
    return std::nullopt;
}

namespace CarryoverTypeCopy {

QString title(CarryoverType type)
{
    return textsOf(type).title;
}

QString message(CarryoverType type)
{
    return textsOf(type).message;
}

QString primaryButtonTitle(CarryoverType type)
{
    return textsOf(type).primaryButtonTitle;
}

QString secondaryButtonTitle(CarryoverType type)
{
    return textsOf(type).secondaryButtonTitle;
}

} // namespace CarryoverTypeCopy

} // namespace quorvel
