#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace quorvel {

// Polishing a selection with the assistant; so far only its launch demonstration's entry.
class PolishCoordinator : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    static PolishCoordinator &shared();
    // Returns at once without "--demo-polish".
    static void runDemo(const QStringList &arguments, PolishCoordinator &coordinator);
};

// Saving a copied link as a note; so far only its launch demonstration and probe's entry.
class LinkSaveCoordinator : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    static LinkSaveCoordinator &shared();
    // Returns at once without "--demo-link-save" or "--probe-link-save".
    static void runLaunchProbe(const QStringList &arguments, LinkSaveCoordinator &coordinator);
};

} // namespace quorvel
