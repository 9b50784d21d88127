#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QUrl>

namespace quorvel {

// An export whose JSON file was written whole while its Markdown companion could not be: the sentence
// names the file that is there.
class ExportCompanionError : public QuorvelError
{
public:
    explicit ExportCompanionError(QUrl jsonURL)
        : QuorvelError(QStringLiteral("Saved %1, but couldn't write its Markdown companion beside it.").arg(jsonURL.fileName()))
        , m_jsonURL(std::move(jsonURL))
    {
    }

    const QUrl &jsonURL() const noexcept { return m_jsonURL; }

private:
    QUrl m_jsonURL;
};

} // namespace quorvel
