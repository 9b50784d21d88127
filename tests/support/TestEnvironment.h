#pragma once

namespace quorvel::test {

// Points XDG_* folders at a private temporary folder for the whole test process, so no test
// reads or writes the user's own settings and data; removed again when the process ends.
void isolateUserFolders();

} // namespace quorvel::test
