#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QQmlEngine;

namespace quorvel::LaunchEntries {

// The start-up steps that start a demonstration, probe or spike find their work here by the step's name:
// the executable's demonstrations fill it as the application object is made, so the product's start-up
// names no demonstration. A step without an entry does nothing, as a launch without its switch does.
using Entry = std::function<void(const QStringList &arguments)>;
void set(const QString &step, Entry entry);
// Runs the entry of `step` over the launch's arguments, when there is one.
void run(const QString &step, const QStringList &arguments);

// The window engine is made after the start-up steps; the demonstrations that open windows of their own
// learn of it here.
using EngineListener = std::function<void(QQmlEngine *engine)>;
void setEngineListener(EngineListener listener);
void windowEngineReady(QQmlEngine *engine);

} // namespace quorvel::LaunchEntries
