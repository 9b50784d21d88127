/*
 * Strips white space from token text and keeps one token in memory behind a coroutine read. A read
 * answers from the shared State or runs the caller's loader through the single flight, and the
 * result is written back only if no store came in between. Each load holds State by shared_ptr, so
 * it can finish after the cache itself is gone.
 */
#include "claudecode/ClaudeToken.h"

#include "support/AsyncSingleFlight.h"

#include <exception>

namespace quorvel {

QString ClaudeToken::normalize(QStringView text)
{
    QString result;
    result.reserve(text.size());
    // Goes by code points, not UTF-16 units, so a character stored as a surrogate pair is tested
    // and copied whole; " ab\n c" becomes "abc".
    for (const char32_t c : text.toUcs4())
        if (!QChar::isSpace(c))
            result.append(QString::fromUcs4(&c, 1));
    return result;
}

namespace {
// Keeps a failed load out of the single flight's kept results.
struct LoadFailed : std::exception
{
};
} // namespace

struct ClaudeTokenCache::State
{
    bool loaded = false;
    // The token, or none for "no token"; meaningful once loaded.
    std::optional<QString> token;
    AsyncSingleFlight<int, std::optional<QString>> flight;
    quint64 generation = 0;
};

ClaudeTokenCache::ClaudeTokenCache()
    : m_state(std::make_shared<State>())
{
}

ClaudeTokenCache::~ClaudeTokenCache() = default;

QCoro::Task<std::optional<QString>> ClaudeTokenCache::load(std::shared_ptr<State> state, Loader loader, quint64 generation)
{
    const Read read = co_await loader();
    if (std::holds_alternative<Failed>(read))
        throw LoadFailed();
    std::optional<QString> value;
    if (const Found *found = std::get_if<Found>(&read))
        value = found->token;
    // A store while the load ran wins over what the load found.
    if (state->generation == generation) {
        state->loaded = true;
        state->token = value;
    }
    co_return value;
}

QCoro::Task<std::optional<QString>> ClaudeTokenCache::read(Loader loader)
{
    std::shared_ptr<State> state = m_state;
    if (state->loaded) {
        std::optional<QString> known = state->token;
        co_return known;
    }
    // Taken before the load begins, so a store during the wait makes the two numbers differ.
    const quint64 generation = state->generation;
    AsyncSingleFlight<int, std::optional<QString>>::Operation operation = [state, loader, generation] {
        return load(state, loader, generation);
    };
    try {
        QCoro::Task<std::optional<QString>> flight = state->flight.run(0, std::move(operation));
        std::optional<QString> token = co_await std::move(flight);
        // True here also when a store overtook the load; its value then replaces what the flight
        // returned.
        if (state->loaded)
            token = state->token;
        co_return token;
    } catch (const LoadFailed &) {
        // State stays unloaded, so the caller sees "no token" now and the next read runs its
        // loader again.
        co_return std::nullopt;
    }
}

void ClaudeTokenCache::store(std::optional<QString> token)
{
    // Raised before the flight is cancelled, so a load that resumes from here on already counts as
    // outdated.
    ++m_state->generation;
    m_state->flight.cancelAll();
    m_state->loaded = true;
    m_state->token = std::move(token);
}

bool ClaudeTokenCache::isLoaded() const
{
    return m_state->loaded;
}

} // namespace quorvel
