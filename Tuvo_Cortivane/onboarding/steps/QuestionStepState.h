#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class FirstRunState;

// One question of the "About you" chapter: its title, subtitle and option rows, each selected when the
// wizard's answers hold its value. A click records the choice through the wizard's state.
class QuestionStepState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *firstRunState READ firstRunStateObject WRITE setFirstRunState NOTIFY changed)
    // The catalogue position of the question.
    Q_PROPERTY(int questionIndex READ questionIndex WRITE setQuestionIndex NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // Maps of icon, text, subtitle, value and selected, in display order.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)

public:
    explicit QuestionStepState(QObject *parent = nullptr);

    QObject *firstRunStateObject() const;
    void setFirstRunState(QObject *state);
    int questionIndex() const { return m_questionIndex; }
    void setQuestionIndex(int index);

    QString title() const;
    QString subtitle() const;
    QVariantList options() const;
    Q_INVOKABLE void choose(int optionIndex);

Q_SIGNALS:
    void changed();

private:
    bool hasQuestion() const;

    QPointer<FirstRunState> m_state;
    QMetaObject::Connection m_answersConnection;
    int m_questionIndex = 0;
};

} // namespace quorvel
