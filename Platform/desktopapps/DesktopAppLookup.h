#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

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

    // Over the XDG application folders of this session.
    static DesktopAppLookup &system();
};

// Reads the desktop entries under the given "applications" folders (first match wins) and looks icons up in
// the given data folders ("icons/hicolor/…", "pixmaps").
class XdgDesktopAppLookup final : public DesktopAppLookup
{
public:
    XdgDesktopAppLookup(QStringList applicationFolders, QStringList dataFolders);
    // $XDG_DATA_HOME and $XDG_DATA_DIRS.
    static XdgDesktopAppLookup forSession();

    std::optional<DesktopApp> find(const QString &appId) const override;

private:
    std::optional<DesktopApp> read(const QString &path, const QString &desktopId) const;
    QString iconFile(const QString &icon) const;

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
