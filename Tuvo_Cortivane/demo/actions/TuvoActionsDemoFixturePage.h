#pragma once

#include "notes/JournalEntry.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class DemoTuvoActionsBackend;
class MacEntryActionsModel;

namespace TuvoActionsDemo {

class World;

// A fictional note of `owner`, processed, written now.
JournalEntry fixtureNote(const QUuid &owner, const QString &title, const QString &rawContent, const QString &summary,
                         const QDateTime &now);

// The real note page of a note that is not the world's, over an actions backend of its own (empty until the
// step adds its rows) and the world's task list; kept, with its stubs, for the rest of the run.
struct FixturePage
{
    std::shared_ptr<ChatDetailViewModel> page;
    MacEntryActionsModel *actions = nullptr;
    DemoTuvoActionsBackend *backend = nullptr;
};
// `backendOwner` owns the note's actions; `signedIn` is the user the page's store reports.
FixturePage makeFixturePage(World &world, const JournalEntry &note, const QUuid &backendOwner,
                            std::optional<QUuid> signedIn, Clock &clock);

// The pill of the page has drawn and the model's strip holds something.
bool pillReady(MacEntryActionsModel *model);
// What the pill last drew, or an empty text.
QString pillText();

} // namespace TuvoActionsDemo

} // namespace quorvel
