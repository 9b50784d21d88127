#pragma once

#include "support/Json.h"
#include "support/QuorvelError.h"

#include <QtCore/QString>

namespace quorvel {

// An owed edit met its record changed elsewhere since the edit was made: nothing was written, and the
// newer value stays. Carries the record's name and the field's value as it is now.
class OwedEditConflict : public QuorvelError
{
public:
    OwedEditConflict(QString name, Json current)
        : QuorvelError(QStringLiteral("The record was changed elsewhere since the edit was made."))
        , m_name(std::move(name))
        , m_current(std::move(current))
    {
    }

    const QString &name() const { return m_name; }
    const Json &current() const { return m_current; }

private:
    QString m_name;
    Json m_current;
};

} // namespace quorvel
