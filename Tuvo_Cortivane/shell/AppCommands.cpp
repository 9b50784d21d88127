#include "AppCommands.h"

namespace quorvel {

namespace {

AppCommands *s_current = nullptr;

} // namespace

AppCommands *AppCommands::current()
{
    return s_current;
}

AppCommands::AppCommands()
{
    s_current = this;
}

AppCommands::~AppCommands()
{
    if (s_current == this)
        s_current = nullptr;
}

} // namespace quorvel
