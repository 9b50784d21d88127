#pragma once

#include <exception>

namespace quorvel {

// A create that chose its row's id itself may meet its own row: the backend carried out an earlier send
// whose answer was lost, and the same create came again (resent by the network stack, or sent once more
// by the user). True for the conflict the backend answers then (the unique violation "23505", or a 409
// without a code); the caller reads the row with its id back, and takes it as saved when it is there.
bool isCreateConflict(const std::exception_ptr &error);

} // namespace quorvel
