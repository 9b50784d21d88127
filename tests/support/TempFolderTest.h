#pragma once

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel::test {

// A fixture with a private folder that is removed after each test.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()) << "could not create a temporary folder"; }

    QString folder() const { return m_folder.path(); }
    QString pathTo(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

private:
    QTemporaryDir m_folder;
};

} // namespace quorvel::test
