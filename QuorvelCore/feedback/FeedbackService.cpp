#include "feedback/FeedbackService.h"

namespace quorvel {

FeedbackService::FeedbackService(SupabaseService &supabase)
    : m_supabase(supabase)
{
}

} // namespace quorvel
