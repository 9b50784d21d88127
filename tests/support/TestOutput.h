#pragma once

#include <QtCore/QString>

namespace quorvel::test {

// The folder for what a test keeps for a reader (pictures, screens): under ctest the entry's own
// (TUVO_TEST_OUTPUT, set by run-in-own-folders), so two runs at once never write or read back each other's;
// ./test-output for a test program started by hand. Made when missing.
QString testOutputFolder();

} // namespace quorvel::test
