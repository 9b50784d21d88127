#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// Folders a demonstration fills with made-up files under the temporary folder. Each is its run's own (0700,
// with an `OwnerLock` its process holds), goes when the app quits, and one whose run was killed goes at the
// next start of any copy: a live run's lock keeps its folder.
namespace DemoScratchFolders {

inline const QString capturePending = QStringLiteral("quorvel-demo-pending-");
inline const QString captureCard = QStringLiteral("capture-island-demo-");
inline const QString dictationStartProbe = QStringLiteral("quorvel-dictation-probe-");

// The name prefixes of every demonstration's folders.
QStringList prefixes();

// "<temporary folder>/<prefix><uuid>", made and held for this run; empty when it cannot be made.
QString create(const QString &prefix);
// Removes a folder `create` made, now.
void remove(const QString &folder);
// Removes every folder `create` made that is still there (at quit).
void removeAll();

// Removes the folders under `temporaryFolder` named with one of the prefixes whose run has ended; answers
// how many went. May take a while: off the UI thread.
int removeLeftOvers(const QString &temporaryFolder);

} // namespace DemoScratchFolders

} // namespace quorvel
