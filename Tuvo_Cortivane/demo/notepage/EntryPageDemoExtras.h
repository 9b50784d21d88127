#pragma once

#include "ProbeFrame.h"

#include "notes/ArtifactKind.h"
#include "notes/JournalEntry.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QQuickWindow;

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class DemoEntryDataStore;
class DemoOpenAIChat;
class DemoTextToSpeech;
class EntryActionService;
class MacExtrasInFlight;

namespace EntryPageDemo {

// The extras demonstration: a fictional voice note whose LinkedIn post, e-mail draft, audio summary and
// Spanish translation are made, typed into, regenerated, removed and translated on the real note page over
// stubs, then made slow and made to fail while the page is left and opened again.
QCoro::Task<> runExtras(Clock &clock);

// The voice note "Harbour group offer" of the demonstration, owned by `owner`, made at `now`.
JournalEntry extrasFixtureNote(const QUuid &owner, const QDateTime &now);

// What the chat stub answers its n-th request of each kind with.
QString expectedLinkedInPost(int take);
QString expectedEmailDraft(int draft);
QString expectedSpanishSummary(int version);

// Everything the run keeps from its start to its report.
struct ExtrasWorld
{
    explicit ExtrasWorld(Clock &runClock);

    void tally(bool ok, const QString &message);
    // A new page for the store's note over the world's extras service, counted.
    std::shared_ptr<ChatDetailViewModel> makePage();
    // The page into the window; none leaves the window empty.
    void show(std::shared_ptr<ChatDetailViewModel> shown);
    // No error line, and the page's toast reads `text`.
    bool toastReads(const ChatDetailViewModel &on, const QString &text) const;

    Clock &clock;
    ProbeReport lines;
    int passed = 0;
    int failed = 0;
    int madeModels = 0;
    int sameService = 0;
    QUuid noteId;
    JournalEntry fixture;
    std::shared_ptr<DemoEntryDataStore> store;
    std::shared_ptr<DemoOpenAIChat> chat;
    std::shared_ptr<DemoTextToSpeech> speech;
    std::shared_ptr<EntryActionService> actions;
    MacExtrasInFlight &inFlight;
    QPointer<QQuickWindow> window;
    std::shared_ptr<ChatDetailViewModel> page;
    // A page that was left, held weakly: whether it goes depends on what its own work still holds.
    std::weak_ptr<ChatDetailViewModel> leftPage;
    QString plainPost;
    QString plainDraft;
};

// Steps 8 to 10 (slow and failing extras) and the closing lines; the report file is written by the caller.
QCoro::Task<> runSlowAndFailingExtras(ExtrasWorld &world);

struct TabWatch
{
    int samples = 0;
    int missing = 0;
    bool finished = false;
};
// While the page makes `kind`: samples its tab strip every 10 ms, counting samples without the kind's tab.
QCoro::Task<TabWatch> watchTab(ArtifactKind kind, std::shared_ptr<ChatDetailViewModel> page, double timeoutSeconds, Clock &clock);
// The page's note is no longer being translated (looked at every 20 ms).
QCoro::Task<bool> waitForTranslation(std::shared_ptr<ChatDetailViewModel> page, double timeoutSeconds, Clock &clock,
                                     const MacExtrasInFlight &inFlight);
// The condition holds (looked at every 20 ms); at the deadline, its value then.
QCoro::Task<bool> waitUntil(std::function<bool()> condition, double timeoutSeconds, Clock &clock);
QCoro::Task<bool> waitForRemovedToast(std::shared_ptr<ChatDetailViewModel> page, double timeoutSeconds, Clock &clock);
QCoro::Task<bool> waitForEmailDone(std::shared_ptr<ChatDetailViewModel> page, double timeoutSeconds, Clock &clock);

} // namespace EntryPageDemo

} // namespace quorvel
