#include "EntryPageDemoRun.h"

#include "DemoWindowClose.h"
#include "EntryPageDemoReport.h"
#include "EntryPageDemoExtras.h"
#include "FailedNoteDemo.h"
#include "HandoffDemo.h"
#include "TuvoActionsDemo.h"

#include "support/Clock.h"

namespace quorvel::EntryPageDemo {

QCoro::Task<> run(Mode mode, QStringList arguments, Clock &systemClock)
{
    // A script whose window is closed stops at its next wait; one that did not write its report itself still
    // leaves the app running. The clock lives as long as the pages the script leaves behind (once per launch).
    StoppingClock &clock = *new StoppingClock(systemClock);
    try {
        co_await clock.sleep(std::chrono::milliseconds(1500));
        switch (mode) {
        case Mode::todos:
            co_await runTodoDemo(clock);
            break;
        case Mode::focus:
            co_await runTitleFocusProbe(std::move(arguments), clock);
            break;
        case Mode::project:
            co_await runProjectPictures(std::move(arguments), clock);
            break;
        case Mode::actions:
            co_await TuvoActionsDemo::run(clock);
            break;
        case Mode::title:
            co_await runTitle(std::move(arguments), clock);
            break;
        case Mode::failed:
            co_await FailedNoteDemo::run(clock);
            break;
        case Mode::extras:
            co_await runExtras(clock);
            break;
        case Mode::handoff:
            co_await HandoffDemo::run(clock);
            break;
        }
    } catch (const DemoWindowClosed &) {
        makeLog().log(windowClosedLine());
    }
}

} // namespace quorvel::EntryPageDemo
