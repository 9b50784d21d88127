#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

namespace quorvel {

Q_DECLARE_LOGGING_CATEGORY(lcQuorvel)
// The one switch for user content (note text, transcripts, titles) in log lines: on by default in debug
// builds, off in release builds; QT_LOGGING_RULES="quorvel.content.debug=true" turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcQuorvelContent)

// Writes "<emoji> [Tag] message" lines through Qt logging ("<emoji> message" with an empty tag). Never pass
// a token, key or password; pass user content only through content().
class Logger
{
public:
    explicit Logger(QString tag);

    static QString format(QStringView emoji, QStringView tag, QStringView message);
    // User text as a log line may carry it: the text itself while "quorvel.content" is on, otherwise
    // only its length ("<42 chars>"), so a release log holds no note text.
    static QString content(QStringView text);
    // Only the length ("<42 chars>"), in every build: for what the user typed or spoke (queries,
    // dictations, their notes' text and names), which stays out of every category but quorvel.content.
    static QString lengthOf(QStringView text);
    static bool showsContent();

    void debug(QStringView emoji, QStringView message) const;
    void info(QStringView emoji, QStringView message) const;
    void warning(QStringView emoji, QStringView message) const;
    void error(QStringView emoji, QStringView message) const;

    const QString &tag() const { return m_tag; }

private:
    QString m_tag;
};

} // namespace quorvel
