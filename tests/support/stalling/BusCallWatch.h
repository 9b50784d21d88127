#pragma once

#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>

#include <optional>

namespace quorvel::test {

// Every method call on a bus, whoever sends it and wherever it goes, read from dbus-monitor as the daemon routes
// it: the destination and what was called, and the first text argument (the name a NameHasOwner asks about, the
// rule an AddMatch adds). A call to a name nobody holds is seen too, though the daemon answers it at once.
class BusCallWatch : public QObject
{
    Q_OBJECT

public:
    struct Call
    {
        QString sender;
        QString destination;
        QString path;
        QString interface;
        QString member;
        QString firstText;
    };

    explicit BusCallWatch(const QString &busAddress);
    ~BusCallWatch() override;

    QString problem() const { return m_problem; }

Q_SIGNALS:
    void called(const BusCallWatch::Call &call);

private:
    void readLines();
    void finishCall();

    QProcess m_monitor;
    QString m_problem;
    QByteArray m_partial;
    // A call whose arguments are still being read.
    std::optional<Call> m_call;
};

} // namespace quorvel::test
