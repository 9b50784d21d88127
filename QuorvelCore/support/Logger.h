#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

namespace quorvel {

Q_DECLARE_LOGGING_CATEGORY(lcQuorvel)

// Writes "<emoji> [Tag] message" lines through Qt logging. Never pass a token, key or password.
class Logger
{
public:
    explicit Logger(QString tag);

    static QString format(QStringView emoji, QStringView tag, QStringView message);

    void debug(QStringView emoji, QStringView message) const;
    void info(QStringView emoji, QStringView message) const;
    void warning(QStringView emoji, QStringView message) const;
    void error(QStringView emoji, QStringView message) const;

    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
};

} // namespace quorvel
