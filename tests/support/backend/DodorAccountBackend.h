#pragma once

#include <nlohmann/json_fwd.hpp>

namespace quorvel::test {

class BackendDouble;

// The dodor of one account as the backend serves it: a kitchen renovation, a garden and a reading list with
// their folders and notes, the unfiled notes, one area and the links between notes and projects.
namespace dodor_account {

enum class Tasks { none, kitchen };

// Scripts the board and link functions the dodor map asks for; `Tasks::kitchen` gives the kitchen board two open
// tasks, one of them from a note.
void serve(BackendDouble &backend, Tasks tasks = Tasks::none);
// A made-up account of any size: `projects` projects with `themesPerProject` folders each, `notes` notes spread
// over them and the unfiled notes, and `links` links between notes.
void serveLarge(BackendDouble &backend, int projects, int themesPerProject, int notes, int links);
// The links between notes that account's "fetch_dodor_links" answers, as one array.
nlohmann::ordered_json largeNoteLinks(int projects, int themesPerProject, int notes, int links);

} // namespace dodor_account

} // namespace quorvel::test
