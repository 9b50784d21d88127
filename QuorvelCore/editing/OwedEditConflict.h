#pragma once

#include "support/Json.h"
#include "support/QuorvelError.h"

#include <QtCore/QString>

#include <exception>
#include <optional>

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

    // The field's text as it is now when `error` is such a conflict (empty for a value that is no text),
    // else none.
    static std::optional<QString> currentTextOf(const std::exception_ptr &error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const OwedEditConflict &conflict) {
            return conflict.current().is_string() ? QString::fromStdString(conflict.current().get<std::string>()) : QString();
        } catch (...) {
        }
        return std::nullopt;
    }

    const QString &name() const { return m_name; }
    const Json &current() const { return m_current; }

private:
    QString m_name;
    Json m_current;
};

} // namespace quorvel
