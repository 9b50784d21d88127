#pragma once

#include <QtCore/QStringList>

namespace quorvel {

class DictationCoordinator;

// "--probe-dictation-retained": what account changes do to a dictation kept for retry, checked on the
// coordinator with made-up accounts (the real one is never signed out). Writes "dictation-retained.txt" and
// quits.
namespace RetainedDictationProbe {

// The ten check lines and the result line; a single FAILED line, touching nothing, when the coordinator
// already keeps a real failed dictation (the probe would orphan its recording).
QStringList run(DictationCoordinator &coordinator, const QString &scratchFolder);

} // namespace RetainedDictationProbe

// Whether it started: once, and only with the switch.
bool runRetainedDictationProbeIfRequested(const QStringList &arguments, DictationCoordinator &coordinator);

} // namespace quorvel
