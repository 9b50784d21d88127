#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// What the record of extras in progress reads of a note page: the page object (held weakly, so a page
// that went away is skipped), the note it shows now, and its top banner.
class ExtrasPage
{
public:
    virtual ~ExtrasPage() = default;
    virtual QObject *pageObject() = 0;
    virtual QUuid pageEntryId() const = 0;
    virtual void setTopBanner(const std::optional<QString> &banner) = 0;
};

} // namespace quorvel
