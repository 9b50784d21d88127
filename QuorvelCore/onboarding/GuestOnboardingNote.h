#pragma once

#include "support/Json.h"
#include "support/QuorvelError.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

namespace quorvel {

enum class GuestOnboardingErrorKind { invalidResult, missingAudio, differentAccount, alreadyImporting };

// The guest flow's failures; what() is the sentence the user sees.
class GuestOnboardingError : public KindedError<GuestOnboardingErrorKind>
{
public:
    explicit GuestOnboardingError(GuestOnboardingErrorKind kind);
    static QString sentenceFor(GuestOnboardingErrorKind kind);
};

// The note made from a guest's recording before sign-in.
struct GuestOnboardingNote
{
    QUuid id;
    QDateTime createdAt;
    QString transcript;
    QString title;
    QString summary;
    QStringList tasks;
    QString question;
    QString answer;
    double duration = 0;

    // Throws GuestOnboardingError(invalidResult) when the note is not usable: 2–30.1 s of audio, the
    // texts not blank and within their lengths (user-perceived characters of the untrimmed text), at
    // most five non-blank tasks.
    void validate() const;

    // All nine keys required; the coder's date and UUID forms.
    static GuestOnboardingNote fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;

    friend bool operator==(const GuestOnboardingNote &, const GuestOnboardingNote &) = default;
};

} // namespace quorvel
