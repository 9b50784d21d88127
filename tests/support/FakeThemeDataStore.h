/*
 * Serves theme fetches and creations from lists a test fills and reads back. Each call is recorded
 * first, then may wait at a gate of its own, and only then looks at the failure settings, so a
 * test can still choose the outcome of a held call. Held fetches and creations share `gates`, in
 * call order.
 */
#pragma once

#include "Gate.h"

#include "folders/ThemeDataStore.h"

#include <QtCore/QList>

#include <exception>
#include <memory>
#include <stdexcept>

namespace quorvel::test {

// A folder data store in memory; fetches can be held at a gate.
class FakeThemeDataStore final : public ThemeDataStore
{
public:
    struct Created
    {
        QUuid userId;
        std::optional<QUuid> projectId;
        QString name;
        std::optional<QString> emoji;
        qint64 sortOrder;
    };

    std::optional<QUuid> currentUserId() const override { return userId; }

    QCoro::Task<QList<ThemeSummary>> fetchThemes(QUuid user) override
    {
        fetchedFor.append(user);
        if (holdFetches) {
            // The coroutine shares ownership, so the gate it waits on survives a test clearing
            // `gates`.
            auto gate = std::make_shared<Gate>();
            gates.append(gate);
            co_await *gate;
        }
        if (failFetch)
            throw std::runtime_error("fetch failed");
        // Read after the gate: a theme stored while the fetch was held is in the answer, whichever
        // user asked.
        const QList<ThemeSummary> rows = stored; // a copy: QCoro 0.8 moves from a non-const lvalue given to co_return
        co_return rows;
    }

    QCoro::Task<ThemeSummary> createTheme(QUuid user, std::optional<QUuid> projectId, QString name,
                                          std::optional<QString> emoji, qint64 sortOrder) override
    {
        created.append({user, projectId, name, emoji, sortOrder});
        if (holdCreates) {
            auto gate = std::make_shared<Gate>();
            gates.append(gate);
            co_await *gate;
        }
        // Taking the error clears it, so one creation fails and the next succeeds, whereas
        // `failFetch` lasts until reset.
        if (createError)
            std::rethrow_exception(std::exchange(createError, nullptr));
        ThemeSummary theme{QUuid(QStringLiteral("CCCCCCCC-0000-4000-8000-00000000000C")), projectId, name, emoji, sortOrder};
        stored.append(theme);
        co_return theme;
    }

    std::optional<QUuid> userId = QUuid(QStringLiteral("2B5A1C9E-0000-4000-8000-0000000000CD"));
    QList<ThemeSummary> stored;
    QList<QUuid> fetchedFor;
    QList<Created> created;
    bool holdFetches = false;
    bool holdCreates = false;
    bool failFetch = false;
    std::exception_ptr createError;
    QList<std::shared_ptr<Gate>> gates;
};

} // namespace quorvel::test
