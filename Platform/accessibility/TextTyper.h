#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

// Types one line of text into whatever program has the keyboard, key by key (a Wayland session's
// remote-desktop portal): no clipboard, no paste chord, no line end.
class TextTyper
{
public:
    enum class Result {
        typed,
        // The user said no to typing for this app.
        refused,
        // Nothing here can type (no portal, no keyboard device).
        unavailable,
    };

    virtual ~TextTyper() = default;
    // `line` holds no line end.
    virtual QCoro::Task<Result> typeLine(QString line) = 0;
    // Whether typing can work here, found without asking the user anything: `typed` where it may (the user
    // may still be asked at the first typing), `refused` after a no, `unavailable` where nothing can type.
    virtual QCoro::Task<Result> availability() { co_return Result::typed; }
};

} // namespace quorvel
