/*
 * Turns a caught exception into one sentence by rethrowing it and matching QuorvelError before
 * std::exception; a null pointer or any other thrown type ends at the general sentence.
 */
#include "support/ErrorDescription.h"

#include "support/QuorvelError.h"

namespace quorvel {

QString failureDescription(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const QuorvelError &known) {
        return known.sentence();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("Something went wrong. Please try again.");
}

} // namespace quorvel
