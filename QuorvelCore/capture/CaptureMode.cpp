/*
 * Maps each capture mode to its stored word, label, symbol name and placeholder through plain
 * switches. parse() is built on allCases() and toString(), so a new mode must be added to both
 * before its word can be read back.
 */
#include "capture/CaptureMode.h"

using namespace Qt::StringLiterals;

namespace quorvel::CaptureModes {

QList<CaptureMode> allCases()
{
    return {CaptureMode::note, CaptureMode::task, CaptureMode::ask};
}

QString toString(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::note: return u"note"_s;
    case CaptureMode::task: return u"task"_s;
    case CaptureMode::ask: return u"ask"_s;
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn when a mode is left out.
    return {};
}

std::optional<CaptureMode> parse(QStringView text)
{
    for (const CaptureMode mode : allCases()) {
        if (text == toString(mode))
            return mode;
    }
    return std::nullopt;
}

QString label(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::note: return u"Note"_s;
    case CaptureMode::task: return u"Task"_s;
    case CaptureMode::ask: return u"Ask"_s;
    }
    return {};
}

QString symbol(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::note: return u"square.and.pencil"_s;
    case CaptureMode::task: return u"checkmark.circle"_s;
    case CaptureMode::ask: return u"sparkles"_s;
    }
    return {};
}

QString placeholder(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::note: return u"Write a note…"_s;
    case CaptureMode::task: return u"Add a task…"_s;
    case CaptureMode::ask: return u"Ask your dodor anything…"_s;
    }
    return {};
}

} // namespace quorvel::CaptureModes
