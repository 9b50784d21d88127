/*
 * Registers each new application object as the current one.
 */
#include "AppCommands.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

namespace {

AppCommands *s_current = nullptr;

} // namespace

AppCommands *AppCommands::current()
{
    return s_current;
}

void AppCommands::quitCurrent()
{
    if (s_current)
        s_current->quit();
    else
        QCoreApplication::quit();
}

AppCommands::AppCommands()
{
    s_current = this;
}

AppCommands::~AppCommands()
{
    // An older object destroyed after a newer one was made must not clear the newer one's
    // registration.
    if (s_current == this)
        s_current = nullptr;
}

} // namespace quorvel
