#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QString>

#include <exception>

namespace quorvel {

// A step the backend turned down in a way that trying again by itself won't mend: the capture keeps its
// progress and waits for the user's Retry. No answer of the hosted backend is read as one: its error
// statuses, and a transcription answer that did not accept the request, are retried like any other
// failure. Only a backend that raises it itself (the upload-queue probe's scripted one) parks a capture so.
class CaptureUploadRefusal : public QuorvelError
{
public:
    using QuorvelError::QuorvelError;
};

// How a failed upload step is handled: tried again after a delay, held until the user's Retry, or never again.
struct CaptureUploadFailure
{
    enum class Case { transient, refused, unrecoverable };
    Case kind = Case::transient;
    QString reason;

    bool operator==(const CaptureUploadFailure &) const = default;

    // A missing recording is final and a CaptureUploadRefusal waits for the user; everything else
    // (sign-in, network, server) is retried.
    static CaptureUploadFailure classify(std::exception_ptr error);
    // True for a lost connection: a transport failure of the backend client (timed out, host not found or
    // refused, connection lost), directly or as the one error nested inside the given one.
    static bool isTransient(std::exception_ptr error);
    // The sentence shown for an error: its what(), or a generic line for foreign exceptions.
    static QString describe(std::exception_ptr error);
};

// The wait before the next automatic attempt after `attempts` failed ones: 60 s, 300 s, 900 s, then 3600 s.
struct UploadRetrySchedule
{
    static double delay(qint64 attempts);
};

} // namespace quorvel
