#pragma once

#include "ActionsDemoRowFrameReporter.h"
#include "ClickTargetView.h"
#include "FrameReporter.h"
#include "ProbeAnchorView.h"
#include "TodoReporter.h"

#include <QtQml/qqml.h>

namespace quorvel {

// The items the views place for the probes, registered in this library's module under their own names.
struct FrameReporterForeign
{
    Q_GADGET
    QML_FOREIGN(quorvel::EntryPageDemo::FrameReporter)
    QML_NAMED_ELEMENT(FrameReporter)
};

struct TodoReporterForeign
{
    Q_GADGET
    QML_FOREIGN(quorvel::EntryPageDemo::TodoReporter)
    QML_NAMED_ELEMENT(TodoReporter)
};

struct RowFrameReporterForeign
{
    Q_GADGET
    QML_FOREIGN(quorvel::ActionsDemo::RowFrameReporter)
    QML_NAMED_ELEMENT(ActionsDemoRowFrameReporter)
};

struct ClickTargetViewForeign
{
    Q_GADGET
    QML_FOREIGN(quorvel::TuvoActionsDemo::ClickTargetView)
    QML_NAMED_ELEMENT(ClickTargetView)
};

struct ProbeAnchorViewForeign
{
    Q_GADGET
    QML_FOREIGN(quorvel::ProbeAnchorView)
    QML_NAMED_ELEMENT(ProbeAnchorView)
};

} // namespace quorvel
