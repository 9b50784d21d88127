#pragma once

#include "desktopapps/DesktopAppLookup.h"
#include "support/WatchedRead.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>

namespace quorvel {

class DesktopEntryTable;

// The installed programs for the user-interface thread: the desktop entries are read on a worker (once the main
// window has drawn, or at the first find before that) and read again when an applications folder changes; a find
// answers at once from the entries read so far, so a program not read yet is not found, like one not installed.
class DesktopAppIndex final : public QObject, public DesktopAppLookup
{
    Q_OBJECT

public:
    // As XdgDesktopAppLookup: the "applications" folders (first match wins) and the data folders of the icons.
    DesktopAppIndex(QStringList applicationFolders, QStringList dataFolders, QObject *parent = nullptr);
    ~DesktopAppIndex() override;

    std::optional<DesktopApp> find(const QString &appId) const override;
    void whenChanged(QObject *context, std::function<void()> changed) const override;

    // Whether a read has ended.
    bool isRead() const { return m_table != nullptr; }
    // Reads the folders again: now, or once the read under way ends.
    void refresh() { m_reads.refresh(); }

Q_SIGNALS:
    // A read ended; the answers may differ from the ones before.
    void changed();

private:
    QStringList keep(std::shared_ptr<const DesktopEntryTable> table);

    QStringList m_applicationFolders;
    std::shared_ptr<const DesktopEntryTable> m_table;
    // Last: made once the folders are, and gone before the table its reads keep.
    mutable WatchedRead m_reads;
};

} // namespace quorvel
