#pragma once

#include "PlanningGatewayFixture.h"

#include "planning/DailyIntention.h"
#include "planning/DailyIntentionGateway.h"
#include "support/DateCoding.h"

#include <QtCore/QDate>
#include <QtCore/QUuid>

#include <string>

// Values the planning-data tests share.
namespace quorvel::test::planning {

using namespace Qt::StringLiterals;

inline const QUuid someId = QUuid::fromString(u"5E55A0B1-0000-4000-8000-0000000000A7");
inline const std::string user = "2B5A1C9E-0000-4000-8000-0000000000CD";
inline const std::string lowerUserText = "2b5a1c9e-0000-4000-8000-0000000000cd";
// The manual clock's start, as filter text and as the client writes a date inside a record body.
inline const char *const nowText = "2026-01-05T09:00:00Z";
inline const char *const nowInBody = "2026-01-05T09:00:00.000Z";

// The manual clock's day as the intention filters send it: the start of that local day.
inline QString todayText()
{
    return DateCoding::formatInternetDateTime(QDate(2026, 1, 5).startOfDay(Qt::LocalTime));
}

// The planning gateways' reading rules, with today's intention as the manual clock sees it.
class PlanningDataTest : public PlanningGatewayTest
{
protected:
    DailyIntention todaysIntention(const DailyIntentionGateway &intentions) const
    {
        DailyIntention intention;
        intention.id = someId;
        intention.date = intentions.today();
        intention.title = u"Ship it"_s;
        intention.createdAt = intention.updatedAt = clock.now();
        return intention;
    }
};

} // namespace quorvel::test::planning
