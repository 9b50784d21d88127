/*
 * Declares the QML-facing state of one chat message: input properties that the screen writes and
 * read-only ones computed from them. Inputs and computed values share one change signal, so
 * writing a single input makes QML read again whichever derived values it has bound.
 */
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// What one Ask message shows: a question's bubble, or an answer's header, body, failure block, cited
// notes and actions. The screen sets the inputs; the view reads the rest.
class AskDodorMessageViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString role MEMBER m_role NOTIFY changed)
    Q_PROPERTY(QString content MEMBER m_content NOTIFY changed)
    Q_PROPERTY(QDateTime timestamp MEMBER m_timestamp NOTIFY changed)
    Q_PROPERTY(bool hasFailure MEMBER m_hasFailure NOTIFY changed)
    Q_PROPERTY(QString failureMessage MEMBER m_failureMessage NOTIFY changed)
    Q_PROPERTY(bool failureRetryable MEMBER m_failureRetryable NOTIFY changed)
    Q_PROPERTY(bool isStreaming MEMBER m_isStreaming NOTIFY changed)
    Q_PROPERTY(QString statusLabel MEMBER m_statusLabel NOTIFY changed)
    Q_PROPERTY(QVariantList sources MEMBER m_sources NOTIFY changed)
    Q_PROPERTY(bool canRetry MEMBER m_canRetry NOTIFY changed)
    Q_PROPERTY(bool sourcesExpanded READ sourcesExpanded NOTIFY sourcesExpandedChanged)

    Q_PROPERTY(bool isUser READ isUser NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    // "markdown", "status" or "none".
    Q_PROPERTY(QString bodyKind READ bodyKind NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY changed)
    Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY changed)
    Q_PROPERTY(bool showsActions READ showsActions NOTIFY changed)
    Q_PROPERTY(QString sourcesTitle READ sourcesTitle NOTIFY changed)
    // Maps: id, title, icon, dateText (empty without a timestamp).
    Q_PROPERTY(QVariantList sourceRows READ sourceRows NOTIFY changed)

public:
    explicit AskDodorMessageViewState(QObject *parent = nullptr);

    bool sourcesExpanded() const { return m_sourcesExpanded; }
    // sourcesExpanded is read-only to QML, so a click has to go through this call. Each call flips
    // the value, hence the signal needs no comparison.
    Q_INVOKABLE void toggleSources();

    // An empty or unknown role counts as an answer here, while showsActions() asks for "assistant"
    // exactly, so such a message gets no actions.
    bool isUser() const { return m_role == u"user"; }
    QString timeText() const;
    QString bodyKind() const;
    QString statusText() const;
    // A retryable failure is not enough: while canRetry is false, its initial value, no retry is
    // offered.
    bool showsRetry() const { return m_hasFailure && m_failureRetryable && m_canRetry; }
    bool showsActions() const;
    // Sources alone bring up the footer, even while the answer streams or after it failed, when
    // showsActions() is false.
    bool showsFooter() const { return !isUser() && (!m_sources.isEmpty() || showsActions()); }
    QString sourcesTitle() const;
    QVariantList sourceRows() const;

Q_SIGNALS:
    // The setters generated for the MEMBER properties emit this when a value differs from the old
    // one. Code in the class that assigns a field directly has to emit it itself.
    void changed();
    void sourcesExpandedChanged();

private:
    QString m_role;
    QString m_content;
    QDateTime m_timestamp;
    bool m_hasFailure = false;
    QString m_failureMessage;
    bool m_failureRetryable = false;
    bool m_isStreaming = false;
    QString m_statusLabel;
    // Each entry is a map, from which sourceRows() takes the keys id, title, timestamp and
    // sourceType.
    QVariantList m_sources;
    bool m_canRetry = false;
    bool m_sourcesExpanded = false;
};

} // namespace quorvel
