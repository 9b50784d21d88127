#pragma once

#include <QtCore/QString>

#include <exception>

namespace quorvel {

// The description of a caught failure as the user sees it: a QuorvelError's sentence, else what().
QString failureDescription(const std::exception_ptr &error);

} // namespace quorvel
