#pragma once

namespace quorvel {

// The application's commands that features of every level call (a card's settings link, a permission
// prompt bringing the main window forward, the capture island's quit). The application object implements
// them; current() is the one made last, null before the first and after it is gone.
class AppCommands
{
public:
    static AppCommands *current();
    // The current application's quit; without one (a window loaded on its own) the event loop ends at once.
    static void quitCurrent();

    virtual void openSettings() = 0;
    virtual void activateMainWindow() = 0;
    virtual void quit() = 0;

protected:
    AppCommands();
    virtual ~AppCommands();
    AppCommands(const AppCommands &) = delete;
    AppCommands &operator=(const AppCommands &) = delete;
};

} // namespace quorvel
