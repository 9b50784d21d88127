#pragma once

#include <memory>

namespace quorvel {

class AccountDraftStore;
class CaptureComposer;

// What the capture card's demonstration and probes type into: a composer over notes and tasks kept in memory
// and a draft store that writes nothing, so no made-up word or file reaches the signed-in account's box,
// drafts or backend. Lives to the end of the process.
namespace CaptureIslandDemoWorld {

std::unique_ptr<CaptureComposer> makeComposer();
AccountDraftStore &drafts();

} // namespace CaptureIslandDemoWorld

} // namespace quorvel
