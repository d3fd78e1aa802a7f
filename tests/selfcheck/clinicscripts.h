#pragma once
// The clinic record saved as a record file in a temporary folder, with the expected-value layout of every
// calculation check worked out once for the whole test executable.

#include "checkrecords.h"
#include "expectedwriter.h"

#include "support/recordingsink.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// The 26 command words in the order of the table of checks.
const QStringList &CheckWords();

class TClinicScripts : public ::testing::Test
{
protected:
    static void SetUpTestSuite();

    // The record as the checks read it back from its file.
    static const TSpirometryRecordReadOnly &Record();
    // Worked out when first asked for.
    static const TLayout &Layout(const QString &word);
    static QString Path(const QString &name) { return Dir->filePath(name); }
    static void Write(const QString &name, const QByteArray &content);

    // Runs the script text from a file of its own; the messages are in Sink.
    bool Run(const QByteArray &script);
    // Runs the check on the record with the expected values given.
    QStringList Check(const QString &word, const QByteArray &expected);

    TRecordingSink Sink;
    bool Result = false;

private:
    static std::unique_ptr<QTemporaryDir> Dir;
    static std::unique_ptr<TSpirometryRecordContainer> ReadBack;
    static std::unique_ptr<std::map<QString, TLayout>> Layouts;
};
