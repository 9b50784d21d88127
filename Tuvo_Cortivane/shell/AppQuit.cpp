/*
 * Hands QML's quit request straight to AppCommands::quitCurrent(), keeping no state.
 */
#include "AppQuit.h"

#include "AppCommands.h"

namespace quorvel {

void AppQuit::quit()
{
    AppCommands::quitCurrent();
}

} // namespace quorvel
