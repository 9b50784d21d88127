#pragma once

#include "accessibility/PasteKeyboard.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <chrono>
#include <optional>

namespace quorvel {

// A selection copied aside: each offered MIME type with its bytes, the plain text first as "text/plain" in
// UTF-8.
using SelectionItems = QList<QPair<QString, QByteArray>>;

// Reads another program's CLIPBOARD or PRIMARY without ever waiting on the UI thread: that program may be
// stopped or slow with a large image, and the window must keep turning meanwhile.
class SelectionReader
{
public:
    virtual ~SelectionReader() = default;
    // Empty items when nobody owns the selection; none when its owner stopped answering in time. `textOnly`
    // asks for the plain text alone.
    virtual QFuture<std::optional<SelectionItems>> read(PasteSelection selection, bool textOnly) = 0;
};

// Over a connection of its own to the display, on a worker thread: the owner's list of types, then the text,
// then every other MIME type (large ones arriving in INCR chunks). Each answer has `perRead` from the
// request or the previous chunk, the whole snapshot `whole`.
class X11SelectionReader final : public SelectionReader
{
public:
    static constexpr std::chrono::milliseconds defaultPerRead{300};
    static constexpr std::chrono::milliseconds defaultWhole{2000};

    // An empty display name means $DISPLAY.
    explicit X11SelectionReader(QByteArray display, std::chrono::milliseconds perRead = defaultPerRead,
                                std::chrono::milliseconds whole = defaultWhole);
    QFuture<std::optional<SelectionItems>> read(PasteSelection selection, bool textOnly) override;

private:
    QByteArray m_display;
    std::chrono::milliseconds m_perRead;
    std::chrono::milliseconds m_whole;
};

} // namespace quorvel
