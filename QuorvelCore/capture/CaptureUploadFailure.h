#pragma once

#include <QtCore/QString>

#include <exception>

namespace quorvel {

// How a failed upload step is handled: tried again after a delay, or never again.
struct CaptureUploadFailure
{
    enum class Case { transient, unrecoverable };
    Case kind = Case::transient;
    QString reason;

    bool operator==(const CaptureUploadFailure &) const = default;

    // Only a missing recording is final; everything else (sign-in, network, server) is retried.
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
