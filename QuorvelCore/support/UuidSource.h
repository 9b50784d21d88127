#pragma once

#include <QtCore/QList>
#include <QtCore/QUuid>

namespace quorvel {

// Where new identifiers come from; injectable so tests get fixed sequences.
class UuidSource
{
public:
    virtual ~UuidSource() = default;
    virtual QUuid next() = 0;

    // Random version-4 identifiers.
    static UuidSource &system();
};

class RandomUuidSource final : public UuidSource
{
public:
    QUuid next() override;
};

// Hands out the given identifiers in order, then 00000000-0000-4000-8000-000000000001, …002, and so on.
class SequentialUuidSource final : public UuidSource
{
public:
    explicit SequentialUuidSource(QList<QUuid> fixed = {});
    QUuid next() override;

private:
    QList<QUuid> m_fixed;
    qsizetype m_index = 0;
    quint64 m_counter = 0;
};

} // namespace quorvel
