#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The last list (or record) each page loaded, by scope, for one account at a time. It outlives the
// pages' models, so a page built anew shows what it had while its load runs, and keeps showing it when
// that load fails. In memory only; another account's first list drops every list of the one before.
template<typename T>
class LastGoodLoads
{
public:
    // The one store of the app for `T`; tests give models a private one.
    static LastGoodLoads &shared()
    {
        static LastGoodLoads instance;
        return instance;
    }

    std::optional<T> find(const QUuid &account, const QString &scope) const
    {
        if (account.isNull() || account != m_account)
            return std::nullopt;
        const auto found = m_loads.constFind(scope);
        if (found == m_loads.cend())
            return std::nullopt;
        return *found;
    }

    void keep(const QUuid &account, const QString &scope, T value)
    {
        if (account.isNull())
            return;
        if (account != m_account) {
            m_loads.clear();
            m_account = account;
        }
        m_loads.insert(scope, std::move(value));
    }

    void clear()
    {
        m_loads.clear();
        m_account = QUuid();
    }

private:
    QUuid m_account;
    QHash<QString, T> m_loads;
};

} // namespace quorvel
