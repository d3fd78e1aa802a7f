#pragma once
// What the tests of the older record format share: the fixture pairs of tests/data/tdf, a folder to
// write pairs in, and reading a record from a readings file with its day file.

#include "record/uobjects_record.h"
#include "support/recordingsink.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline QString TDFData(const QString &name)
{
    return QStringLiteral(TELVO_TEST_DATA "/tdf/") + name;
}

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class TDFTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return Folder.filePath(name); }

    void WriteFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Lines joined and ended by CR LF, in the Windows ANSI code page.
    void WriteLines(const QString &name, const QStringList &lines) const
    {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += line.toLatin1() + "\r\n";
        WriteFile(name, bytes);
    }
    // The fixture file in the folder under a name of the test's choice.
    void CopyData(const QString &fixture, const QString &name) const
    {
        WriteFile(name, FileBytes(TDFData(fixture)));
    }

    std::unique_ptr<TSpirometryRecordContainer> Read(const QString &path)
    {
        auto record = std::make_unique<TSpirometryRecordContainer>();
        record->Editable()->setFilename(path);
        record->Editable()->ReadFromTDF(Sink);
        return record;
    }

    QTemporaryDir Folder;
    TRecordingSink Sink;
};
