#include "scriptfolder.h"

#include "analysis/ucalcobjects.h"
#include "selfcheck/utestscript_checks.h"

#include <QLocale>

#include <clocale>

namespace {

const QByteArray AverageHourLine = "AVERAGEHOUR \"r.txf\" \"ah.txt\"";

// The expected-value file with line `index` (from 0) replaced.
QByteArray WithLine(int index, const QByteArray &line)
{
    QList<QByteArray> lines = QByteArray(TwoWeeksAverageHour()).split('\n');
    lines[index] = line + '\r';
    return lines.join('\n');
}

class AverageHourTest : public TScriptFolderTest
{
protected:
    void SetUp() override { WriteRecord(QStringLiteral("r.txf")); }

    // Runs the line on the expected values and answers the messages.
    QStringList Check(const QByteArray &expected, const QByteArray &line = AverageHourLine)
    {
        Write(QStringLiteral("ah.txt"), expected);
        Result = Run(line);
        return Sink.Messages;
    }

    bool Result = false;
};

} // namespace

// The record's true values, in either letter case of the word, pass with nothing but the verdict.
TEST_F(AverageHourTest, TheTrueValuesPass)
{
    for (const QByteArray &line : {AverageHourLine, QByteArray("averagehour \"r.txf\" \"ah.txt\""),
                                   QByteArray("AverageHour \"r.txf\" \"ah.txt\" ignored \"text\"")}) {
        EXPECT_EQ(Check(TwoWeeksAverageHour(), line), QStringList{"Test successful"}) << line.constData();
        EXPECT_TRUE(Result);
    }
    // Lines ending in LF alone, values within the tolerance, blank lines at the end.
    QByteArray close = WithLine(2, "0 0 520.0009 520 520 520 520 520 520 520 519.9995 0");
    EXPECT_EQ(Check(close.replace("\r\n", "\n") + "\n\n \t\n"), QStringList{"Test successful"});
    // The next-line step passes over whatever else a line holds.
    EXPECT_EQ(Check(WithLine(14, "0 0 0 0 0 0 0 0 0 0 0 0 comment")), QStringList{"Test successful"});
}

// Each wrong value gives one message naming what and which shift, and the test fails.
TEST_F(AverageHourTest, WrongValuesAreNamed)
{
    struct Case
    {
        int line;
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {3, "8 9 8", "Error: Incorrect mode start work time for work shift. Value found 8, correct value 9."},
        {7, "16 16 17",
         "Error: Incorrect max end work time for day shift. Value found 16, correct value 17."},
        {9, "1 0 0",
         "Error: Incorrect min start work time for afternoon shift. Value found 0, correct value 1."},
        {2, "0 0 520 520 520 520 520 520 520 520 520 0.002",
         "Error: Incorrect Average PEF between 22:30 and 00:30 for rest shift. Value found 0.0000, correct "
         "value 0.0020."},
        {14, "0.5 0 0 0 0 0 0 0 0 0 0 0",
         "Error: Incorrect Average PEF between 00:30 and 02:30 for night shift. Value found 0.0000, correct "
         "value 0.5000."},
        {5, "0 0 500 500 450 450 450 500 500 500 500.01 0",
         "Error: Incorrect Average PEF between 20:30 and 22:30 for work shift. Value found 500.0000, correct "
         "value 500.0100."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Check(WithLine(c.line, c.text)), QStringList({c.message, "Test failed"})) << c.text;
        EXPECT_FALSE(Result);
    }
}

// A value written with a decimal comma is a conversion error, whatever the locale; the line ends with
// the error and no verdict.
TEST_F(AverageHourTest, ACommaIsAConversionError)
{
    const QByteArray expected = WithLine(2, "0 0 520,0 520 520 520 520 520 520 520 520 0");
    const QStringList inC = Check(expected);
    const QString error = QStringLiteral("Error performing test \"%1\": Invalid numeric input: %2")
                              .arg(QString::fromLatin1(AverageHourLine), Path(QStringLiteral("ah.txt")));
    EXPECT_EQ(inC, QStringList{error});
    EXPECT_FALSE(Result);

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where the machine has it
    const QStringList inGerman = Check(expected);
    std::setlocale(LC_ALL, savedC.c_str());
    QLocale::setDefault(saved);
    EXPECT_EQ(inGerman, inC);
}

// Values the check never asked for fail it: a calculation that lost a shift must not pass.
TEST_F(AverageHourTest, LeftOverValuesFail)
{
    const QByteArray moreText = "Error: The expected-value file holds more values than the calculation gave.";
    for (const QByteArray &tail : {QByteArray("0 0 0\r\n"), QByteArray("\r\n\r\n  x"), QByteArray("1")})
        EXPECT_EQ(Check(TwoWeeksAverageHour() + tail), QStringList({moreText, "Test failed"}))
            << tail.constData();
}

// A file that ends before its last item fails once, though the missing values read as 0 and agree.
TEST_F(AverageHourTest, AFileThatEndsEarlyFails)
{
    // Rest, work, day and afternoon: the night shift's three lines are missing.
    const QByteArray twelveLines = QByteArray(TwoWeeksAverageHour()).split('\n').mid(0, 12).join('\n') + '\n';
    EXPECT_EQ(Check(twelveLines),
              QStringList({"Error: The expected-value file ended early.", "Test failed"}));
    // Missing numbers that differ from the calculation's are reported as well.
    QByteArray cut = TwoWeeksAverageHour();
    cut.truncate(cut.indexOf("8 8 8"));
    const QStringList messages = Check(cut);
    EXPECT_EQ(messages.first(),
              QStringLiteral("Error: Incorrect min start work time for work shift. Value found 8, "
                             "correct value 0."));
    EXPECT_EQ(messages.mid(messages.size() - 2),
              QStringList({"Error: The expected-value file ended early.", "Test failed"}));
}

namespace {

// The parts of one check, made in memory.
struct TCheckParts
{
    explicit TCheckParts(const QString &expectedFile) : Expected(expectedFile), Compare(Sink) {}

    TCalculationCheck Make(const TSpirometryRecordContainer &record)
    {
        Settings.Editable()->Copy(*record.Locked()->Demographic()->SolarInterpretation());
        return TCalculationCheck(Expected, *record.Locked(), *Settings.Editable(), Compare);
    }

    TExpectedValueFile Expected;
    TRecordingSink Sink;
    TTestComparisons Compare;
    TInterpretationContainer Settings;
};

} // namespace

// A calculation that did not complete is never compared: one message, and nothing more is read.
TEST_F(TScriptFolderTest, AnIncompleteCalculationIsNotCompared)
{
    Write(QStringLiteral("ah.txt"), TwoWeeksAverageHour());
    auto record = TwoWeeksRecord(QString(), 3);
    // A value of a custom timeline the record does not have stops the calculation half-way.
    record->Editable()->Timeline()->AddCustom(3, 12, At(1, 12, 5));
    TCheckParts parts(Path(QStringLiteral("ah.txt")));
    TCalculationCheck check = parts.Make(*record);
    EXPECT_FALSE(CheckAverageHour(check));
    EXPECT_TRUE(check.GivenUp());
    ASSERT_FALSE(parts.Sink.Messages.isEmpty());
    EXPECT_EQ(parts.Sink.Messages.last(), QStringLiteral("Error - the calculation did not complete"));
    EXPECT_EQ(parts.Expected.Integer(), 0); // still the file's first value
    EXPECT_FALSE(parts.Expected.EndedEarly());
}

// A check whose own setting the interpreter dropped compares nothing.
TEST_F(TScriptFolderTest, ADroppedSettingIsNotCompared)
{
    Write(QStringLiteral("ah.txt"), TwoWeeksAverageHour());
    auto record = TwoWeeksRecord(QString(), 3);
    TCheckParts parts(Path(QStringLiteral("ah.txt")));
    TCalculationCheck check = parts.Make(*record);
    const auto keptDay = [](const TInterpretationReadOnly &s) { return s.Day(); };
    check.Settings.setDay(true);
    EXPECT_TRUE(check.CalculateWith(QStringLiteral("Day"), keptDay));
    EXPECT_FALSE(check.GivenUp());

    // An end of work before its start puts the events out of order: the day interpretation goes.
    record->Editable()->AddEvent(oeEndWork, At(1, 7));
    TCalculationCheck outOfOrder = parts.Make(*record);
    outOfOrder.Settings.setDay(true);
    EXPECT_FALSE(outOfOrder.CalculateWith(QStringLiteral("Day"), keptDay));
    EXPECT_TRUE(outOfOrder.GivenUp());
    EXPECT_EQ(parts.Sink.Messages.last(), QStringLiteral("Error - could not interpret with Day"));
}
