/*
 * Supplies new identifiers, either random ones from a single shared source or a repeatable
 * sequence that uses up a given list before it starts counting.
 */
#include "UuidSource.h"

#include <QtCore/QString>

namespace quorvel {

UuidSource &UuidSource::system()
{
    static RandomUuidSource source;
    return source;
}

QUuid RandomUuidSource::next()
{
    return QUuid::createUuid();
}

SequentialUuidSource::SequentialUuidSource(QList<QUuid> fixed)
    : m_fixed(std::move(fixed))
{
}

QUuid SequentialUuidSource::next()
{
    if (m_index < m_fixed.size())
        return m_fixed.at(m_index++);
    ++m_counter;
    // Padded to 12 decimal digits: a count of 10 ends in 000000000010.
    const QString text = QStringLiteral("00000000-0000-4000-8000-%1").arg(m_counter, 12, 10, QLatin1Char('0'));
    return QUuid::fromString(text);
}

} // namespace quorvel
