#include "AppQuit.h"

#include "AppCommands.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

void AppQuit::quit()
{
    if (AppCommands *app = AppCommands::current())
        app->quit();
    else
        QCoreApplication::quit();
}

} // namespace quorvel
