#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QUrl>

#include <chrono>

namespace quorvel {

// PDFs that have pages but no text layer (scans), and their first pages as JPEG pictures for text
// recognition elsewhere. Reads and renders the file: call it off the UI thread. Never fails: a file that
// does not open, is damaged or runs past the time budget gives false or an empty list. Every PDF
// reading, rendering and text extraction stops at 2,000 pages and after 10 s (Poppler's abort callbacks
// where it has them, else between pages), and a file naming an object number beyond its own size (at
// least 65,536) or the format's 8,388,607 is refused before Poppler opens it, since Poppler would size its
// table by that number (PdfObjectNumbers). Pages render as JPEG at quality 80.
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
