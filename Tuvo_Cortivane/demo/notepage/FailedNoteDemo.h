#pragma once

#include "ProbeFrame.h"

#include "notes/JournalEntry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <optional>

class QQuickWindow;

namespace quorvel {

class ChatDetailViewModel;
class Clock;

namespace FailedNoteDemo {

// The failures the failed-notes demonstration shows, one fictional note each, in this order.
enum class Kind { quota, noaudio, notetaker, summary };
QString toString(Kind kind);

struct Fixture
{
    Kind kind;
    JournalEntry entry;
};

// Texts a failure's reason never shows the user (compared case-sensitively, anywhere inside the reason).
inline constexpr std::array<const char16_t *, 8> jargonWords{u"ElevenLabs", u"Scribe",         u"{",    u"401",
                                                             u"quota_exceeded", u"audio_unusable", u"kbps",
                                                             u"Internal server error"};
// The jargon words the text contains, in the list's order.
QStringList jargonIn(const QString &text);

// The four failed notes, owned by `ownerId`, all dated from one reading of the clock.
QList<Fixture> makeFixtures(const QString &ownerId, const Clock &clock);

// The title holds an upload placeholder anywhere, or the word "Processing".
bool isUploadPlaceholderTitle(const QString &title);
// A transcription request body that asks for background work on exactly `storagePath`.
bool asksBackgroundTranscription(const QString &body, const QString &storagePath);

// The whole demonstration: the rows, a page per note and Retry on the quota meeting, checked and reported
// in "entry-failed[-dark].txt". Its windows are hidden at the end, and the app keeps running.
QCoro::Task<> run(Clock &clock);
// The signed-in user's id: asked up to 30 times, 0.5 s apart while nobody is signed in.
QCoro::Task<std::optional<QUuid>> waitForSignedInUserId(Clock &clock);
// A report line, kept and printed behind "🧪 [failed-notes] " at once.
void log(const QString &line, ProbeReport &lines);
// The window as snapshots/<name>.png and its picture line; nothing at all without a window.
void snapshot(const QString &name, QQuickWindow *window, ProbeReport &lines);
// The real note page for `page` in the window, with a notes list of its own; a new model is a new page.
void pageView(std::shared_ptr<ChatDetailViewModel> page, QQuickWindow *window);
// "PASS — <n> checks" or "FAIL — <f> of <n> checks failed", then the lines as `fileName` in the report
// folder (a write that fails is not reported).
void finish(ProbeReport &lines, int passed, int failed, const QString &fileName);

} // namespace FailedNoteDemo

} // namespace quorvel
