#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

// Voice calls with the assistant. So far what the toolbar's call button uses; calls come with their own issue.
class TuvoCallCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY callStateChanged)
    Q_PROPERTY(bool isCallActive READ isCallActive NOTIFY callStateChanged)
    Q_PROPERTY(bool isCallAvailable READ isCallAvailable NOTIFY callStateChanged)

public:
    enum class Source { toolbar, hotkey, menuBar, settings, island, dashboard };
    Q_ENUM(Source)

    using QObject::QObject;
    static TuvoCallCoordinator &shared();
    static TuvoCallCoordinator *create(QQmlEngine *, QJSEngine *);

    virtual bool isSignedIn() const { return false; }
    virtual bool hasSession() const { return false; }
    virtual bool isCallActive() const { return false; }
    bool isCallAvailable() const { return isSignedIn() || hasSession(); }

    virtual void startCall(Source source);
    virtual void endCall();
    // The toolbar button: ends the running call, or starts one from the toolbar.
    Q_INVOKABLE void toggleFromToolbar() { isCallActive() ? endCall() : startCall(Source::toolbar); }

Q_SIGNALS:
    void callStateChanged();
};

} // namespace quorvel
