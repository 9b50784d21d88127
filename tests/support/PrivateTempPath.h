#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtGlobal>

namespace quorvel::test {

// Points the temporary folder (TMPDIR, so QDir::tempPath()) at a folder of its own while it lives; the folder
// goes, with whatever the code under test left in it, when it does, also after a failed assertion.
class PrivateTempPath
{
public:
    PrivateTempPath()
        : m_hadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
        , m_previous(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_folder.path().toUtf8());
    }
    ~PrivateTempPath()
    {
        if (m_hadPrevious)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }
    PrivateTempPath(const PrivateTempPath &) = delete;
    PrivateTempPath &operator=(const PrivateTempPath &) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    // What is in it now, hidden entries too.
    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

private:
    QTemporaryDir m_folder;
    bool m_hadPrevious;
    QByteArray m_previous;
};

} // namespace quorvel::test
