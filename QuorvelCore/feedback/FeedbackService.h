#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

class SupabaseService;

// Sends the user's ideas and problem reports to the feedback portal (through the backend's
// "feedback-auth" and "feedback-submit" functions), keeping the portal token in memory only. It
// publishes no state, so it is a plain object any thread may build first.
class FeedbackService
{
public:
    explicit FeedbackService(SupabaseService &supabase);

    // Over the shared gateway; built once on first use (threads racing share one), never released.
    static FeedbackService &shared();

    SupabaseService &supabase() const { return m_supabase; }
    const std::optional<QString> &cachedToken() const { return m_cachedToken; }

private:
    SupabaseService &m_supabase;
    std::optional<QString> m_cachedToken;
};

} // namespace quorvel
