#pragma once

#include <QtCore/QString>

#include <exception>

namespace quorvel {

// The sentence of a caught error: what() of a std::exception (the user sentence of a QuorvelError).
inline QString errorDescription(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

} // namespace quorvel
