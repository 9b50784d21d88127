#pragma once

#include <QtCore/QtGlobal>

namespace quorvel {

// Overlapping loads of one view: each load takes a ticket when it starts and applies its answer only
// while its ticket is still the latest, so a slow earlier answer never replaces a newer one.
class LatestLoad
{
public:
    using Ticket = quint64;

    // A new load: every load started before it is superseded.
    Ticket begin() { return ++m_latest; }
    // The ticket of the load that ran last, for work that belongs to it (a page appended to it).
    Ticket current() const { return m_latest; }
    bool isLatest(Ticket ticket) const { return ticket == m_latest; }
    // Supersedes every load in flight without starting one (the account changed, the view was reset).
    void supersede() { ++m_latest; }

private:
    Ticket m_latest = 0;
};

} // namespace quorvel
