#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QObject;

namespace quorvel {

// An installed program as its desktop entry describes it.
struct DesktopApp
{
    QString desktopId;
    QString name;
    // A local image file of its icon; empty when the entry names none that can be found.
    QString iconPath;

    friend bool operator==(const DesktopApp &, const DesktopApp &) = default;
};

// Finds the installed program behind an app id: a desktop id ("org.gnome.TextEditor", with or without
// ".desktop") or an X11 window class ("firefox", "Gnome-terminal"). None when nothing installed matches.
class DesktopAppLookup
{
public:
    virtual ~DesktopAppLookup() = default;
    virtual std::optional<DesktopApp> find(const QString &appId) const = 0;
    // Calls `changed` on the user-interface thread, while `context` lives, each time the answers may have
    // changed (the installed programs were read again). A lookup whose answers stay calls nothing.
    virtual void whenChanged(QObject * /*context*/, std::function<void()> /*changed*/) const {}

    // The session's DesktopAppIndex: answers at once from the entries read so far, for the user-interface thread.
    static DesktopAppLookup &system();
};

// Reads the desktop entries under the given "applications" folders (first match wins) and looks icons up in
// the given data folders ("icons/hicolor/…", "pixmaps"), at each find: it waits on the disk, so only workers
// call it.
class XdgDesktopAppLookup final : public DesktopAppLookup
{
public:
    XdgDesktopAppLookup(QStringList applicationFolders, QStringList dataFolders);
    // $XDG_DATA_HOME and $XDG_DATA_DIRS.
    static XdgDesktopAppLookup forSession();
    // One over the session's folders for the whole run.
    static const XdgDesktopAppLookup &session();

    std::optional<DesktopApp> find(const QString &appId) const override;

private:
    QStringList m_applicationFolders;
    QStringList m_dataFolders;
};

// Tests and demonstrations: a fixed table of app ids.
class InMemoryDesktopAppLookup final : public DesktopAppLookup
{
public:
    void add(const QString &appId, DesktopApp app) { m_apps.insert(appId, std::move(app)); }
    void remove(const QString &appId) { m_apps.remove(appId); }
    int lookups() const { return m_lookups; }

    std::optional<DesktopApp> find(const QString &appId) const override
    {
        ++m_lookups;
        const auto found = m_apps.constFind(appId);
        return found == m_apps.cend() ? std::nullopt : std::optional<DesktopApp>(*found);
    }

private:
    QHash<QString, DesktopApp> m_apps;
    mutable int m_lookups = 0;
};

} // namespace quorvel
