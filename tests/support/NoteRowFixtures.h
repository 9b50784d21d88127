/*
 * Builds one journal row as JSON for tests. Its text and nested values are fixed; `index` changes
 * only the id and the embedding, and `embeddingValues` sets how many numbers the embedding holds.
 * The same arguments give the same row each time, so a test can make several rows and tell them
 * apart by id.
 */
#pragma once

#include "support/Json.h"

#include <QtCore/QString>

#include <string>

namespace quorvel::test {

// A realistic journal_entries row as the backend returns it; `embeddingValues` floats as text.
inline Json journalEntryRow(int index = 0, int embeddingValues = 8)
{
    // The embedding is one string, not a JSON array, so a reader has to parse the text itself.
    // With no values asked for it stays "[]".
    std::string embedding = "[";
    for (int i = 0; i < embeddingValues; ++i) {
        if (i)
            embedding += ",";
        // The remainder keeps values between -1.0 and 0.999 for a non-negative index. At index 0,
        // i = 0 gives "-1.000000" and i = 1 gives "-0.963000"; i = 55 wraps round, as 2035 % 2000
        // - 1000 is -965, and gives "-0.965000".
        embedding += std::to_string(((i * 37 + index) % 2000 - 1000) / 1000.0);
    }
    embedding += "]";
    // 36 characters of UUID text and the closing null.
    char id[37];
    // The first group is index + 1 in eight hex digits: index 0 starts with 00000001, index 9 with
    // 0000000a.
    std::snprintf(id, sizeof id, "%08x-1111-4111-8111-111111111111", index + 1);
    // Irregular values sit among the regular ones: a task whose project_id is no UUID, a task that
    // is a bare string, a chat message without id or timestamp, and times written with a space,
    // with a "T" or as a date alone. Empty columns are present as null, not left out. Tidying any
    // of these changes what a reader is tested on.
    return Json{
        {"id", id},
        {"user_id", "9b2c1f00-0000-4000-8000-000000000001"},
        {"project_id", nullptr},
        {"theme_id", "5a5a5a5a-0000-4000-8000-000000000002"},
        {"title", "Planning call with the design team"},
        {"timestamp", "2025-05-01 12:34:56.123456+00"},
        {"raw_content", "We agreed to ship the onboarding flow next sprint. 🔗 **Link:** https://example.org/plan)."},
        {"all_raw_content", {"We agreed to ship the onboarding flow next sprint.", "Follow-up: check metrics."}},
        {"ai_summary", "The team agreed on the onboarding release."},
        {"live_summary", nullptr},
        {"extracted_insights", {"Release next sprint", "Metrics matter"}},
        {"generated_tasks",
         {Json{{"id", "aaaaaaaa-0000-4000-8000-000000000001"},
               {"title", "Draft release notes"},
               {"priority", "high"},
               {"order", 0},
               {"is_completed", false},
               {"added_to_todo_list", true},
               {"scheduled_date", "2025-05-02T09:00:00Z"},
               {"was_auto_added", true}},
          Json{{"id", "aaaaaaaa-0000-4000-8000-000000000002"},
               {"project_id", "not-a-uuid"},
               {"title", "Check metrics"},
               {"description", "Dashboards of last week"},
               {"priority", "urgent"},
               {"order", 1},
               {"is_completed", true},
               {"added_to_todo_list", false},
               {"completed_at", "2025-05-03 08:00:00+02"},
               {"scheduled_date", "2025-05-03"},
               {"was_auto_added", false}},
          "Book the retro room"}},
        {"tags", {"planning", "design"}},
        {"mood", "focused"},
        {"chat_history",
         {Json{{"id", "cccccccc-0000-4000-8000-000000000001"},
               {"role", "user"},
               {"content", "What did we agree?"},
               {"timestamp", "2025-05-01T13:00:00Z"}},
          Json{{"role", "assistant"}, {"content", "To ship next sprint."}}}},
        {"conversation_messages",
         {Json{{"id", "dddddddd-0000-4000-8000-000000000001"},
               {"role", "user"},
               {"content", "Add the retro"},
               {"transcription_raw", nullptr},
               {"timestamp", "2025-05-01T13:05:00.250Z"},
               {"extracted_tasks", {"aaaaaaaa-0000-4000-8000-000000000001", "nope"}}}}},
        {"audio_url", "user/audio/1.m4a"},
        {"audio_duration", 182.5},
        {"source_image_url", nullptr},
        {"processing_status", "completed"},
        {"source_type", nullptr},
        {"source_url", nullptr},
        {"detected_language", "en"},
        {"translations", {{"de", "Wir haben vereinbart..."}}},
        {"linked_in_post", nullptr},
        {"email_draft", "Hi all, ..."},
        {"audio_summary_url", nullptr},
        {"audio_summary_duration", nullptr},
        {"handoff_brief", nullptr},
        {"metadata",
         {{"capture_note", "from the train"},
          {"source", "share_extension"},
          {"image_attachments", {{{"path", "user/images/a.png"}, {"uploaded_at", "2025-05-01T12:00:00Z"}}}},
          {"link_extraction", {{"url", "https://example.org/plan"}, {"kind", "website"}, {"status", "ok"}}},
          {"client", "desktop"}}},
        {"created_at", "2025-05-01T12:34:56.123456+00:00"},
        {"updated_at", "2025-05-01T13:10:00+00:00"},
        {"embedding", embedding},
    };
}

} // namespace quorvel::test
