#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Points the documents folder (TOLVEN_DOCUMENTS_DIR) at a fresh temporary folder for one test.
class TempDocumentsFolder
{
public:
    TempDocumentsFolder() : m_previous(qgetenv("TOLVEN_DOCUMENTS_DIR"))
    {
        qputenv("TOLVEN_DOCUMENTS_DIR", m_dir.path().toUtf8());
    }
    ~TempDocumentsFolder()
    {
        // Put back, never removed: an empty value means the default folder (see the test main).
        qputenv("TOLVEN_DOCUMENTS_DIR", m_previous);
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

class TempDocumentsTest : public ::testing::Test
{
protected:
    TempDocumentsFolder documents;
};
