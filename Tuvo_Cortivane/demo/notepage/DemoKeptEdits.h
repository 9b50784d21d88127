#pragma once

namespace quorvel {

class AccountDraftStore;
class OwedEdits;

namespace EntryPageDemo {

// The demonstrations' own owed edits and composer drafts, in memory only: what a demonstration page types
// never reaches the signed-in account's files or its backend, and it goes with the run (a window closed
// mid-step drops it).
OwedEdits &owedEdits();
AccountDraftStore &composerDrafts();

} // namespace EntryPageDemo

} // namespace quorvel
