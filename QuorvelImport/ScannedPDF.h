#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QUrl>

#include <chrono>

namespace quorvel {

// PDFs that have pages but no text layer (scans), and their first pages as JPEG pictures for text
// recognition elsewhere. Reads and renders the file: call it off the UI thread. Never fails: a file that
// does not open, is damaged or runs past the time budget gives false or an empty list.
namespace ScannedPDF {

// At least one page and, trimmed, no text at all.
bool isScanned(const QUrl &file);
// The first min(page count, maximumPages) pages, each rendered with its longer side at `longestSide`
// points (one pixel a point) and encoded as JPEG at quality 80. A page that cannot be rendered is left out.
QList<QByteArray> pageImages(const QUrl &file, int maximumPages, double longestSide);

// The same with another time budget (tests).
bool isScanned(const QUrl &file, std::chrono::milliseconds budget);
QList<QByteArray> pageImages(const QUrl &file, int maximumPages, double longestSide, std::chrono::milliseconds budget);

} // namespace ScannedPDF

} // namespace quorvel
