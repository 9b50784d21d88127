#pragma once

#include <QtCore/QPointer>

#include <functional>

class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace quorvel {

// The recording-consent question as an alert: the consent sheet in a dialog window of its own, modal to
// the whole application, over the main window when there is one and alone otherwise. Return answers
// "I understand" (accept), Escape and "Not now" decline; exactly one of the two runs, then the window
// closes. Nothing blocks: the gate's waiting start runs from the answer.
namespace RecordingConsentAlert {

// The window shown, or null when it could not be loaded (then `decline` has run).
QQuickWindow *present(QQmlEngine &engine, QWindow *over, std::function<void()> accept, std::function<void()> decline);

} // namespace RecordingConsentAlert

// The presenter the start-up sequence installs into the shared consent gate.
void presentRecordingConsentAlert(std::function<void()> accept, std::function<void()> decline);
// The engine the alert is loaded with (the app's own); set once at start-up.
void setRecordingConsentAlertEngine(QQmlEngine *engine);

} // namespace quorvel
