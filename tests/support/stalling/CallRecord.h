#pragma once

#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace quorvel::test {

// What the stand-ins saw, one tab-separated line an event, written at once: the test reads the file while they
// run and after they ended (a pipe would block them once nobody read it).
class CallRecord
{
public:
    explicit CallRecord(const QString &path)
        : m_file(path)
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    }

    bool open() const { return m_file.isOpen(); }

    void line(const QStringList &fields)
    {
        QStringList clean;
        for (const QString &field : fields)
            clean.append(QString(field).replace(u'\t', u' ').replace(u'\n', u' '));
        m_file.write((clean.join(u'\t') + u'\n').toUtf8());
        m_file.flush();
    }

private:
    QFile m_file;
};

} // namespace quorvel::test
