#pragma once

#include "boards/BoardDecoding.h"
#include "boards/HomeBoard.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace quorvel {

// First-occurrence filters shared by the map's builders. Each walks its list in order, records every
// key in `seen` and keeps an item only when its key was not there yet, so ids the caller seeded from
// earlier boards are dropped as well.
QList<BoardTheme> uniqueThemes(const QList<BoardTheme> &themes, QSet<QString> &seen);
QList<BoardEntry> uniqueEntries(const QList<BoardEntry> &entries, QSet<QString> &seen);
// Keyed by the row's project key ("unfiled" for the row without a project).
QList<HomeBoardProject> uniqueProjects(const QList<HomeBoardProject> &rows, QSet<QString> &seen);

} // namespace quorvel
