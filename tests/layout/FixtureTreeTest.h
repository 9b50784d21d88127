#pragma once

// A fixture tree in a folder of its own for a check's tests: files written into it, and the check's problems said
// without the folder's path.
#include "LayoutCheck.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::layout {

class FixtureTreeTest : public ::testing::Test
{
protected:
    void write(const QString &path, const QByteArray &text)
    {
        const QString full = m_folder.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QStringList said(const QList<Problem> &problems) const
    {
        QStringList lines;
        for (const Problem &problem : problems)
            lines.append(problem.toString().remove(m_folder.path() + u'/'));
        return lines;
    }

    QTemporaryDir m_folder;
};

} // namespace quorvel::layout
