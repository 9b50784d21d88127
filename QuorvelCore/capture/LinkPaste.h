#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace quorvel {

// Recognises a web link the user brings in as text. Pure; any thread.
namespace LinkPaste {

// The link an edit inserted and the field's text around it.
struct Paste
{
    QUrl url;
    // The text before and after the link, each trimmed, joined by one space (empty parts left out).
    QString remainder;

    friend bool operator==(const Paste &, const Paste &) = default;
};

// The text as an http(s) link with a host: trimmed, no white space inside, a scheme written out.
std::optional<QUrl> link(QStringView text);
// The link a paste inserted between `before` and `after`, when what it inserted is one link alone.
std::optional<Paste> pastedLink(QStringView before, QStringView after);
// The host without a leading "www."; the whole address when there is no host.
QString displayHost(const QUrl &url);
// The short host followed by the path, unless the path is empty or "/".
QString displayLink(const QUrl &url);

} // namespace LinkPaste

} // namespace quorvel
