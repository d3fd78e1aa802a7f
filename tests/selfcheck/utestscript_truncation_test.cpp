#include "scriptfolder.h"

namespace {

// "AVERAGEHOUR" of TwoWeeksRecord's first three days, Monday to Wednesday: work days only.
const QByteArray ThreeDays = "0 0 0\r\n0 0 0\r\n0 0 0 0 0 0 0 0 0 0 0 0\r\n"
                             "8 8 8\r\n16 16 16\r\n0 0 500 500 450 450 450 500 500 500 500 0\r\n"
                             "8 8 8\r\n16 16 16\r\n0 0 500 500 450 450 450 500 500 500 500 0\r\n"
                             "0 0 0\r\n0 0 0\r\n0 0 0 0 0 0 0 0 0 0 0 0\r\n"
                             "0 0 0\r\n0 0 0\r\n0 0 0 0 0 0 0 0 0 0 0 0\r\n";

} // namespace

// Every cut of a script and of its expected-value file runs to its end without a crash; every cut
// that takes a value away from the expected-value file fails the check.
TEST_F(TScriptFolderTest, EveryTruncationRuns)
{
    WriteRecord(QStringLiteral("r.txf"), 3);
    Write(QStringLiteral("ah.txt"), ThreeDays);
    const QByteArray check = "averagehour \"r.txf\" \"ah.txt\"\r\n";
    const QByteArray script = "REM cut\r\nECHO one\r\n" + check + "AVERAGEHOURX \"r.txf\" \"ah.txt\"\r\n" +
                              "TESTXMLX \"a.xml\"\r\nECHO two\r\n";
    for (qsizetype size = 0; size <= script.size(); ++size) {
        const bool result = Run(script.left(size));
        if (script.left(size).endsWith(check)) {
            EXPECT_TRUE(result);
        }
        if (size == script.size()) {
            EXPECT_FALSE(result);
        }
    }
    for (qsizetype size = 0; size <= ThreeDays.size(); ++size) {
        Write(QStringLiteral("ah.txt"), ThreeDays.left(size));
        // Only the final line break may go.
        EXPECT_EQ(Run(check), size >= ThreeDays.size() - 2) << size;
        EXPECT_EQ(Sink.Messages.last(), size >= ThreeDays.size() - 2 ? "Test successful" : "Test failed")
            << size;
    }
}
