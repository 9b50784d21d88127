/*
 * Saves each variable's earlier bytes, or that it had none, just before setting the new value, so
 * the destructor can tell one that was set but empty from one that was missing, which it unsets
 * again.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace quorvel::test {

// Environment variables set while it lives, then put back.
class EnvironmentFor
{
public:
    EnvironmentFor(std::initializer_list<std::pair<const char *, QString>> values)
    {
        for (const auto &[name, value] : values) {
            m_before.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qputenv(name, QFile::encodeName(value));
        }
    }
    ~EnvironmentFor()
    {
        for (const auto &[name, value] : m_before) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    EnvironmentFor(const EnvironmentFor &) = delete;
    EnvironmentFor &operator=(const EnvironmentFor &) = delete;

private:
    // Holds the caller's name pointers, not copies: the names must outlive the object, as string
    // literals do.
    QList<std::pair<const char *, std::optional<QByteArray>>> m_before;
};

} // namespace quorvel::test
