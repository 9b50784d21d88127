/*
 * Gives the gateway tests common row ids, backend paths, JSON builders and a fixture. Tests script
 * the backend with the built rows, run a gateway call, and compare the recorded request with the
 * paths and column list kept here. The constants are inline, so several test sources can include
 * them and share one definition.
 */
#pragma once

#include "SignedInGatewayFixture.h"

#include "notes/NoteRowGateway.h"
#include "support/UuidSource.h"

#include <QtCore/QUrl>

// The note-row gateway over a signed-in service, and the rows and paths its tests share.
namespace quorvel::test {

namespace note_rows {

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

// Written in upper case on purpose of comparison by value: QUuid parses either case, while noteRow
// puts the lower-case text into the JSON.
inline const QUuid noteA = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-0000000000A1");
inline const QUuid noteB = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-0000000000B2");
inline const QUuid noteC = QUuid::fromString(u"CCCCCCCC-0000-4000-8000-0000000000C3");
inline const QUuid projectId = QUuid::fromString(u"DDDDDDDD-0000-4000-8000-0000000000D4");
inline const QByteArray entriesPath = "/rest/v1/journal_entries";
inline const QByteArray listPath = "/storage/v1/object/list/journal-recordings";
inline const QByteArray removePath = "/storage/v1/object/journal-recordings";

// Compared as exact text, so the order of the columns matters as much as their names. Each piece
// but the last ends in a comma because the literals are joined directly.
inline const QString noteColumnsOnWire =
    u"id,user_id,project_id,theme_id,title,timestamp,raw_content,all_raw_content,ai_summary,live_summary,"
    "extracted_insights,generated_tasks,tags,mood,chat_history,conversation_messages,audio_url,audio_duration,"
    "source_image_url,processing_status,source_type,source_url,detected_language,translations,linked_in_post,"
    "email_draft,audio_summary_url,audio_summary_duration,handoff_brief,metadata,created_at,updated_at"_s;

// The timestamp carries 250 milliseconds, which lets a test see that fractions survive decoding.
// Columns left out here are ones the reader accepts as missing; created_at is not one of them.
inline Json noteRow(const QUuid &id, const std::string &content = "Note text")
{
    return {{"id", lowerText(id).toStdString()},
            {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
            {"timestamp", "2026-03-01T10:00:00.250+00:00"},
            {"raw_content", content},
            {"processing_status", "completed"},
            {"source_type", "voice"},
            {"created_at", "2026-03-01T10:00:00+00:00"},
            {"updated_at", "2026-03-01T10:05:00+00:00"}};
}

inline Json fileEntry(const QString &name)
{
    return {{"name", name.toStdString()}, {"id", "obj-" + name.toStdString()}, {"metadata", Json::object()}};
}

// A folder differs from a file by its null id and null metadata, not by its name.
inline Json folderEntry(const QString &name)
{
    return {{"name", name.toStdString()}, {"id", nullptr}, {"metadata", nullptr}};
}

// Decodes percent escapes so that expected queries can be written as plain text.
inline QString queryOf(const RecordedRequest &request)
{
    return QUrl::fromPercentEncoding(request.rawQuery);
}

// A call whose answer the test does not read, as the wire tables hold calls.
inline QCoro::Task<> discard(QCoro::Task<JournalEntry> task)
{
    co_await std::move(task);
}

// Taking the task by value keeps it alive in this coroutine's frame until it finishes. An error
// thrown by it passes on to whoever awaits the result.
template<typename T>
QCoro::Task<> discardAny(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace note_rows

class NoteRowGatewayTest : public SignedInGatewayTest
{
protected:
    // The count check is non-fatal, since a fatal one needs a void function. value(0) then yields
    // a default request instead of reading past an empty list.
    RecordedRequest onlyRequest() const
    {
        EXPECT_EQ(backend.requests().size(), 1);
        return backend.requests().value(0);
    }

    // Declared before the gateway, which receives its address: members are built in this order and
    // destroyed in reverse.
    SequentialUuidSource uuids;
    NoteRowGateway gateway{service, &uuids};
};

} // namespace quorvel::test
