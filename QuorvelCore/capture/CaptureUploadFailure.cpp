/*
 * Sorts upload errors by rethrowing them and catching them by type. classify() decides whether a
 * step is retried, held or given up, with its reason from describe(); UploadRetrySchedule gives
 * the wait by failed attempts. isTransient() is narrower than Case::transient: it asks only about
 * the connection, so an error can be retried without counting as a lost connection.
 */
#include "capture/CaptureUploadFailure.h"

#include "backend/BackendError.h"
#include "gateway/VoiceEntryUploadError.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool isConnectivityError(const BackendError &error)
{
    switch (error.kind()) {
    case BackendErrorKind::timeout:
    case BackendErrorKind::unreachable:
    case BackendErrorKind::connectionLost:
        return true;
    default:
        return false;
    }
}

} // namespace

CaptureUploadFailure CaptureUploadFailure::classify(std::exception_ptr error)
{
    const QString reason = describe(error);
    try {
        std::rethrow_exception(error);
    } catch (const VoiceEntryUploadError &uploadError) {
        if (uploadError.kind() == VoiceEntryUploadErrorKind::fileMissing)
            return {Case::unrecoverable, reason};
    } catch (const CaptureUploadRefusal &) {
        return {Case::refused, reason};
    } catch (...) {
    }
    // Upload errors of other kinds leave the try block without returning and end here, as do
    // foreign exceptions.
    return {Case::transient, reason};
}

bool CaptureUploadFailure::isTransient(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backendError) {
        // This handler comes first, so a BackendError that also wraps another error is judged by
        // its own kind.
        return isConnectivityError(backendError);
    } catch (const std::nested_exception &outer) {
        // One level only: the error this one wraps.
        try {
            outer.rethrow_nested();
        } catch (const BackendError &inner) {
            return isConnectivityError(inner);
        } catch (...) {
            return false;
        }
    } catch (...) {
    }
    return false;
}

QString CaptureUploadFailure::describe(std::exception_ptr error)
{
    if (!error)
        return u"Unknown error."_s;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return u"Unknown error."_s;
}

double UploadRetrySchedule::delay(qint64 attempts)
{
    // Zero and negative counts also wait 60 s.
    if (attempts <= 1)
        return 60;
    if (attempts == 2)
        return 300;
    if (attempts == 3)
        return 900;
    return 3600;
}

} // namespace quorvel
