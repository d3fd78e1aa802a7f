/*
 * Writes the three T3S values to a temporary file, followed by words in other letter case, and
 * reads them back as raw text and through ReadT3S.
 */
#include "foundation/fileioforjarnvars.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileIOForJarnVars, TriStatesRoundTripInAnyCase)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t3s.txt"));
    TTextFile f;
    OpenTextForWrite(f, name);
    for (const T3S v : {tsYes, tsNo, tsNotSure}) {
        WriteT3S(f, v);
        WriteSpace(f);
    }
    WriteText(f, QStringLiteral("notsure YES maybe"));
    f.Close();

    OpenTextForRead(f, name);
    EXPECT_EQ(ReadLine(f), QStringLiteral("Yes No NotSure notsure YES maybe"));
    // ReadLine has consumed the only line, so the file is opened again from its start.
    OpenTextForRead(f, name);
    for (const T3S v : {tsYes, tsNo, tsNotSure, tsNotSure, tsYes})
        EXPECT_EQ(ReadT3S(f), v);
    try {
        ReadT3S(f);
        ADD_FAILURE() << "maybe read as a tri-state";
    } catch (const EJarnFileException &e) {
        // The message shows the word in upper case although the file holds "maybe".
        EXPECT_EQ(e.Message(), QStringLiteral("'Yes' 'No' or 'NotSure' expected, MAYBE found"));
    }
}
