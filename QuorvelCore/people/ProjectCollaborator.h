#pragma once

#include "people/EntryCollaborator.h"

namespace quorvel {

// A person one project is shared with ("get_project_collaborators"): the same row as a note's collaborator
// (user id as "collaborator_id", names, picture address, when, permission), with the same name and
// initials rules.
using ProjectCollaborator = EntryCollaborator;

} // namespace quorvel
