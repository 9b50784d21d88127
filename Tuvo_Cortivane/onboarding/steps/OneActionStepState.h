#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

namespace quorvel {

class FirstRunState;
struct OnboardingViewServices;

// What one screen of a one-action step shows.
struct OneActionContent
{
    QString headline;
    QString sentence;
    // The hero: a symbol tile, or the key caps of a shortcut when `heroCaps` is not empty.
    QString heroSymbol;
    bool heroGreen = false;
    QStringList heroCaps;
    // Empty: no button.
    QString buttonTitle;
    bool showsSpinner = false;
    QString caption;

    friend bool operator==(const OneActionContent &, const OneActionContent &) = default;
};

// The base of the wizard's one-action steps: the screen of the moment over the wizard's state, redrawn
// whenever the state announces a change.
class OneActionStepState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *firstRunState READ firstRunStateObject WRITE setFirstRunState NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString sentence READ sentence NOTIFY changed)
    Q_PROPERTY(QString heroSymbol READ heroSymbol NOTIFY changed)
    Q_PROPERTY(bool heroGreen READ heroGreen NOTIFY changed)
    Q_PROPERTY(QStringList heroCaps READ heroCaps NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)

public:
    OneActionStepState(OnboardingViewServices &services, QObject *parent);
    ~OneActionStepState() override;

    QObject *firstRunStateObject() const;
    FirstRunState *firstRunState() const { return m_state; }
    void setFirstRunState(QObject *state);

    virtual OneActionContent content() const = 0;
    QString headline() const { return content().headline; }
    QString sentence() const { return content().sentence; }
    QString heroSymbol() const { return content().heroSymbol; }
    bool heroGreen() const { return content().heroGreen; }
    QStringList heroCaps() const { return content().heroCaps; }
    QString buttonTitle() const { return content().buttonTitle; }
    bool showsSpinner() const { return content().showsSpinner; }
    QString caption() const { return content().caption; }

    // The screen's button (and Return).
    Q_INVOKABLE virtual void press() = 0;

Q_SIGNALS:
    void changed();

protected:
    OnboardingViewServices &services() const { return m_services; }

private:
    OnboardingViewServices &m_services;
    QPointer<FirstRunState> m_state;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quorvel
