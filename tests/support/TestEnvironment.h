#pragma once

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

namespace quorvel::test {

// Whether a program keeps the X display of the environment it is given: a program a test starts gets the
// test's own display, or none.
enum class GivenDisplay { Dropped, Kept };

// Detaches the whole test process from the desktop it runs on, before anything reads its environment: a home,
// XDG folders and a runtime folder of its own in a private temporary folder (removed when the process ends),
// and nothing of the desktop's session (see `detachFromTheDesktop`). A test then meets only what it sets up. A
// test program started by a test keeps the environment its parent gave it. The X display stays: a program run
// under xvfb-run is given its own, and ctest runs every other suite without the desktop's (DISPLAY unset in
// its registration, cmake/QuorvelTestSuites.cmake).
void isolateFromTheDesktop();

// Takes out of `environment` what a desktop session puts there for the programs it runs: its compositor,
// session manager, theme, scale and font settings, accessibility bus and the like; its session bus, system bus
// and sound server are replaced by addresses in `runtime` where nothing listens, so no client library starts a
// bus or a sound server of the machine's for want of one.
void detachFromTheDesktop(QProcessEnvironment &environment, const QString &runtime,
                          GivenDisplay display = GivenDisplay::Dropped);

// Gives a program to be started a home of its own in the folder `home`: HOME, the XDG folders, a runtime
// folder and TMPDIR inside it (made here), and nothing of the desktop's session (`detachFromTheDesktop`, the
// display dropped). What the program writes stays in `home`.
void giveHomeOfItsOwn(QProcessEnvironment &environment, const QString &home);

} // namespace quorvel::test
