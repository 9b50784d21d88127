#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

namespace quorvel {

// Base of every error the user may see: what() is the one sentence shown where the action was taken.
class QuorvelError : public std::exception
{
public:
    explicit QuorvelError(QString sentence)
        : m_sentence(std::move(sentence))
        , m_utf8(m_sentence.toStdString())
    {
    }

    const char *what() const noexcept override { return m_utf8.c_str(); }
    const QString &sentence() const noexcept { return m_sentence; }

private:
    QString m_sentence;
    std::string m_utf8;
};

// An error family with an enum that tells the cases apart; callers switch on kind(), never on text.
template<typename Kind>
class KindedError : public QuorvelError
{
public:
    KindedError(Kind kind, QString sentence)
        : QuorvelError(std::move(sentence))
        , m_kind(kind)
    {
    }

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// The text of a caught error: a QuorvelError's sentence, what() of any other exception, else `fallback`.
inline QString describeError(const std::exception_ptr &error, const QString &fallback = QStringLiteral("unknown error"))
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
    return fallback;
}

} // namespace quorvel
