#pragma once

#include <QtCore/QString>

namespace quorvel {

// A note's Markdown (summary or body) as one line for previews: heading and bullet markers and bold
// markers go, later headings become " · ", every line break a space; any other Markdown stays as written.
QString plainPreviewText(const QString &markdown);

} // namespace quorvel
