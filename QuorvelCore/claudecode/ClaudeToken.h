#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace quorvel {

namespace ClaudeToken {
// A pasted token in one piece: every white-space character removed, wherever it stands.
QString normalize(QStringView text);
} // namespace ClaudeToken

// The stored Claude Code token, loaded at most once: concurrent first reads share one load, a missing
// token is remembered, a failed load is tried again by the next read. UI-thread only.
class ClaudeTokenCache
{
public:
    struct Found
    {
        QString token;
    };
    struct Missing
    {
    };
    struct Failed
    {
    };
    using Read = std::variant<Found, Missing, Failed>;
    using Loader = std::function<QCoro::Task<Read>()>;

    ClaudeTokenCache();
    ~ClaudeTokenCache();

    QCoro::Task<std::optional<QString>> read(Loader loader);
    // Makes `token` the known value; none means "no token".
    void store(std::optional<QString> token);
    bool isLoaded() const;

private:
    struct State;
    static QCoro::Task<std::optional<QString>> load(std::shared_ptr<State> state, Loader loader, quint64 generation);
    std::shared_ptr<State> m_state;
};

} // namespace quorvel
