#pragma once

#include "LayoutCheck.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel::layout {

// Reads every .h and .cpp file of the trees (the app, the core, Platform, the importer) and names each call that
// waits, on the thread that makes it, for another program, the disk or another thread: the callers run on the
// user-interface thread unless they say otherwise. The kinds are families, not spellings:
// - a D-Bus call made synchronously: QDBus::Block or BlockWithGui, QDBusReply, QDBusInterface (its calls and
//   property reads block), QDBusConnectionInterface (isServiceRegistered, registeredServiceNames, …), in a file
//   that uses QtDBus a call() or callWithArgumentList() that is not awaited, systemd's and libdbus's blocking
//   calls and a connection made to a bus by address;
// - a library's synchronous request: any function named <library>_…_sync (GLib's convention, libsecret's
//   secret_password_lookup_sync among them), any libspeechd call (spd_…);
// - a nested event loop (QEventLoop);
// - a wait for a child process, a socket or a pool: waitForStarted, waitForFinished, waitForReadyRead,
//   waitForBytesWritten, waitForConnected, waitForDisconnected, waitForDone (not awaited), QProcess::execute,
//   system(), popen();
// - the disk: a read or write of a variable the file declares a QFile, QSaveFile or QTemporaryFile (readAll, read,
//   readLine, peek, write, flush, commit, copy, rename, remove, …), a QTextStream, QDataStream or QXmlStream reader
//   or writer made over one of those files or pointed at one (its reads, writes and shifts), a QLockFile's lock, a
//   QImageReader's or QImageWriter's read or write, an image or picture loaded from a path or saved to one, a
//   QSettings made over a path (it reads the file as it is made), QFile::copy/rename/remove, a QDir's changes and
//   listings (mkpath, removeRecursively, entryList, …), a QDirIterator, fsync, fdatasync, syncfs, ::sync(), and in
//   a file that uses QSettings a sync(); a file only looked at (QFileInfo) is not counted;
// - another thread: result() of a declared QFuture, get() or wait() of a declared std::future, a chained
//   QtConcurrent::run(…).result(), an unbounded wait() in a file that uses QThread, QtConcurrent::blocking…;
// - a sleep (QThread::sleep, msleep, usleep, std::this_thread::sleep_for/until, the C library's) and a host
//   name looked up in place (QHostInfo::fromName, gethostbyname, getaddrinfo);
// - a read of the clipboard through QClipboard (text(), mimeData()), which on X11 waits on the program that
//   copied: views read it through TextInsertionService::clipboardText.
// `allowedFile` lists the calls that stay, one a line as "<tree>/<path> | <what is called> | <why it does not
// wait here>" ("#" lines are comments): each is allowed in that file, and a listed call no longer there is a
// problem too, so the list only shrinks.
QList<Problem> waitingCalls(const Trees &trees, const QString &allowedFile);

} // namespace quorvel::layout
