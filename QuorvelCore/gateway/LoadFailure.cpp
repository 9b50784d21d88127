#include "gateway/LoadFailure.h"

#include "backend/BackendError.h"
#include "gateway/SupabaseError.h"
#include "support/JsonDecodingError.h"
#include "support/Logger.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

LoadFailureCause causeOfBackend(const BackendError &error)
{
    switch (error.kind()) {
    case BackendErrorKind::timeout:
    case BackendErrorKind::unreachable:
    case BackendErrorKind::connectionLost:
    case BackendErrorKind::functionsRelay:
        return LoadFailureCause::connection;
    case BackendErrorKind::decoding:
        return LoadFailureCause::unreadable;
    case BackendErrorKind::noSession:
    case BackendErrorKind::authCallback:
        return LoadFailureCause::signedOut;
    case BackendErrorKind::http:
    case BackendErrorKind::functionsHttp:
        return error.status() == 401 ? LoadFailureCause::signedOut : LoadFailureCause::server;
    case BackendErrorKind::realtime:
    case BackendErrorKind::noRowChanged:
        return LoadFailureCause::server;
    case BackendErrorKind::invalidRequest:
    case BackendErrorKind::cancelled:
        return LoadFailureCause::other;
    }
    return LoadFailureCause::other;
}

QString adviceFor(LoadFailureCause cause)
{
    switch (cause) {
    case LoadFailureCause::connection: return u"Check your connection."_s;
    case LoadFailureCause::server: return u"The server had a problem. Try again in a moment."_s;
    case LoadFailureCause::unreadable: return u"The server's answer couldn't be read. Try again in a moment."_s;
    case LoadFailureCause::signedOut: return u"Sign in again to continue."_s;
    case LoadFailureCause::other: return u"Try again in a moment."_s;
    }
    return u"Try again in a moment."_s;
}

// The unqualified name of the exception being handled, for the log.
QString thrownTypeName()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return u"unknown"_s;
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                      std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type->name());
}

} // namespace

LoadFailureCause loadFailureCause(const std::exception_ptr &error)
{
    if (!error)
        return LoadFailureCause::other;
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backend) {
        return causeOfBackend(backend);
    } catch (const JsonDecodingError &) {
        return LoadFailureCause::unreadable;
    } catch (const SupabaseError &gateway) {
        switch (gateway.kind()) {
        case SupabaseErrorKind::notAuthenticated:
        case SupabaseErrorKind::secretNotFound:
            return LoadFailureCause::signedOut;
        case SupabaseErrorKind::invalidData:
        case SupabaseErrorKind::invalidResponse:
            return LoadFailureCause::unreadable;
        case SupabaseErrorKind::notFound:
        case SupabaseErrorKind::fileNotFound:
            return LoadFailureCause::server;
        }
    } catch (...) {
    }
    return LoadFailureCause::other;
}

QString loadFailureReason(const std::exception_ptr &error)
{
    const LoadFailureCause cause = loadFailureCause(error);
    // An error of our own already says what happened in a sentence meant for the user.
    if (cause == LoadFailureCause::other && error) {
        try {
            std::rethrow_exception(error);
        } catch (const QuorvelError &own) {
            if (!own.sentence().isEmpty())
                return own.sentence();
        } catch (...) {
        }
    }
    return adviceFor(cause);
}

QString loadFailureSentence(const QString &headline, const std::exception_ptr &error)
{
    return headline + u' ' + loadFailureReason(error);
}

QString loadFailureDetail(const std::exception_ptr &error)
{
    if (!error)
        return u"unknown failure"_s;
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backend) {
        QString detail = toString(backend.kind()) + u": "_s + backend.sentence();
        if (backend.kind() == BackendErrorKind::functionsHttp && !backend.body().isEmpty())
            detail += u" "_s + QString::fromUtf8(backend.body().left(600));
        return detail;
    } catch (const std::exception &other) {
        return thrownTypeName() + u": "_s + QString::fromUtf8(other.what());
    } catch (...) {
        return thrownTypeName();
    }
}

QString reportLoadFailure(const Logger &log, const QString &what, const QString &headline,
                          const std::exception_ptr &error)
{
    log.warning(u"", what + u" failed: "_s + loadFailureDetail(error));
    return loadFailureSentence(headline, error);
}

} // namespace quorvel
