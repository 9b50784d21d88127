#pragma once

#include "LayoutCheck.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel::layout {

// Reads every .h and .cpp file of the trees (the app, the core, Platform, the importer) and names each call that
// waits, on the thread that makes it, for another program: the callers run on the user-interface thread unless
// they say otherwise. What it finds:
// - a D-Bus call made synchronously: QDBus::Block or BlockWithGui, QDBusReply, QDBusInterface (its calls and
//   property reads block), QDBusConnectionInterface (isServiceRegistered, registeredServiceNames, …), and in a
//   file that uses QtDBus a call() or callWithArgumentList() that is not awaited;
// - a wait for a child process or a socket: waitForStarted, waitForFinished, waitForReadyRead,
//   waitForBytesWritten, waitForConnected, waitForDisconnected (not awaited), QProcess::execute, system(), popen(),
//   g_spawn_sync;
// - a read of the clipboard through QClipboard (text(), mimeData()), which on X11 waits on the program that
//   copied: views read it through TextInsertionService::clipboardText.
// `allowedFile` lists the calls that stay, one a line as "<tree>/<path> | <what is called> | <why it does not
// wait here>" ("#" lines are comments): each is allowed in that file, and a listed call no longer there is a
// problem too, so the list only shrinks.
QList<Problem> waitingCalls(const Trees &trees, const QString &allowedFile);

} // namespace quorvel::layout
