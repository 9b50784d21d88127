#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace quorvel {

// The short message a picked recent dictation's row shows in place of its age.
struct PickFeedback
{
    QUuid id;
    QString text;

    bool operator==(const PickFeedback &) const = default;
};

} // namespace quorvel
