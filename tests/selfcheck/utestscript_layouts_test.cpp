// The edge cases of the expected-value layouts: token lines, the restored delimiters, the work
// exposures, errors that end a line, and lines read to their end.
#include "clinicscripts.h"
#include "scriptfolder.h"

#include "foundation/fileio.h"
#include "selfcheck/utestscript_checks.h"

namespace {

const QString ClinicLine(const char *word, const char *expected)
{
    return QLatin1String(word) + QStringLiteral(" \"clinic.txf\" \"") + QLatin1String(expected) +
           QLatin1Char('"');
}

QByteArray WithLine(const TLayout &layout, size_t index, const QString &line)
{
    TLayout changed = layout;
    changed.Lines.at(index) = {QStringList{line}, QLatin1Char(' ')};
    return changed.Bytes();
}

class LayoutEdgeTest : public TClinicScripts
{
};

} // namespace

// An error in a timepoint check's token line ends that line only: the tab delimiters it read with are
// gone again, so the Yes/No words of a later line of the same run read as words.
TEST_F(LayoutEdgeTest, ATimepointErrorLeavesNoTabDelimiters)
{
    const TLayout &timepoint = Layout(QStringLiteral("TIMEPOINT"));
    const struct
    {
        const char *name;
        QByteArray content;
    } files[] = {
        // A token that is no tri-state word.
        {"bad.txt", WithLine(timepoint, 2, QStringLiteral("Not Sure\tMaybe"))},
        // Tokens separated by blanks make one token of the whole line.
        {"blanks.txt", WithLine(timepoint, 2, timepoint.Lines[2].Items.join(QLatin1Char(' ')))},
    };
    Write(QStringLiteral("waking.txt"), Layout(QStringLiteral("WAKINGREADING")).Bytes());
    for (const auto &file : files) {
        Write(QLatin1String(file.name), file.content);
        const QString bad = ClinicLine("TIMEPOINT", file.name);
        EXPECT_FALSE(
            Run((bad + QStringLiteral("\r\n") + ClinicLine("WAKINGREADING", "waking.txt")).toLatin1()));
        EXPECT_EQ(Sink.Messages, QStringList({QStringLiteral("Error performing test \"") + bad +
                                                  QStringLiteral("\": Error in T3S value"),
                                              QStringLiteral("Test successful")}))
            << file.name;
    }

    // The check itself puts the delimiters back when it ends with the error.
    TExpectedValueFile expected(Path(QStringLiteral("bad.txt")));
    TRecordingSink sink;
    TTestComparisons compare(sink);
    TInterpretationContainer settings;
    settings.Editable()->Copy(*Record().Demographic()->SolarInterpretation());
    TCalculationCheck check(expected, Record(), *settings.Editable(), compare);
    SetDefaultReadDelimiters();
    EXPECT_THROW(CheckTimepoint(check), Exception);
    EXPECT_EQ(ReadDelimiters, QStringLiteral(" \r\n"));
}

// Errors that end the line, reported by the runner with no verdict: an impossible date of an
// explanation, a Yes/No word missing at the end of the file, a date text the date form does not take.
TEST_F(LayoutEdgeTest, ErrorsThatEndTheLine)
{
    const struct
    {
        const char *word;
        QByteArray expected;
        QString error;
    } cases[] = {
        {"INTERPRETATIONMESSAGE", "31 2 2024 8 10 2 6\r\n",
         QStringLiteral("Invalid date and time: 31/2/2024 8:10")},
        {"INTERPRETATIONMESSAGE", "5 4 70000 8 10 2 6\r\n",
         QStringLiteral("Invalid date and time: 5/4/70000 8:10")},
        {"QUALITY", "", QStringLiteral("\"Yes\" or \"No\" expected, \"\" found")},
        {"TELVO2SCORE", "2024-03-04\r\n", QStringLiteral("'2024-03-04' is not a valid date and time")},
        {"TIMEPOINTV2", WithLine(Layout(QStringLiteral("TIMEPOINTV2")), 2, QStringLiteral("1,5")),
         QStringLiteral("'1,5' is not a valid floating point value")},
    };
    for (const auto &c : cases) {
        const QStringList messages = Check(QLatin1String(c.word), c.expected);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Error performing test \"") + c.word +
                                        QStringLiteral(" \"clinic.txf\" \"expected.txt\"\": ") + c.error})
            << c.word;
        EXPECT_FALSE(Result);
    }
}

// A line read to its end that holds one value too many tells its shift once and is passed over; the
// shifts after it are still compared.
TEST_F(LayoutEdgeTest, ALongLineDoesNotStopTheLaterShifts)
{
    TLayout layout = Layout(QStringLiteral("AVERAGEHOURFROMWAKINGAREAS"));
    layout.Lines[0].Items << QStringLiteral("1.0");
    QString &night = layout.Lines[4].Items[0];
    night = RealText(night.toDouble() + 1);
    const QStringList messages = Check(QStringLiteral("AVERAGEHOURFROMWAKINGAREAS"), layout.Bytes());
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0],
              QStringLiteral("Error: Too few areas under the Pef by time from waking graph for rest shift."));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral(
        "Error: Incorrect Area from waking between 0 and 2 hours for night shift. Value found ")));
    EXPECT_EQ(messages[2], QStringLiteral("Test failed"));

    // A blank after the last number of such a line makes the reader take the next line's first number.
    TLayout trailing = Layout(QStringLiteral("AVERAGEHOURFROMWAKINGAREAS"));
    trailing.Lines[0].Items.last() += QLatin1Char(' ');
    EXPECT_EQ(Check(QStringLiteral("AVERAGEHOURFROMWAKINGAREAS"), trailing.Bytes()).last(),
              QStringLiteral("Test failed"));
}

// Work exposures: with none in the settings the check reads nothing and passes; a start of work
// without a later end of work ends the line.
TEST_F(TScriptFolderTest, WorkExposureEdges)
{
    Write(QStringLiteral("none.txt"), "");
    auto record = TwoWeeksRecord(QString(), 3);
    TExpectedValueFile expected(Path(QStringLiteral("none.txt")));
    TRecordingSink sink;
    TTestComparisons compare(sink);
    TInterpretationContainer settings;
    settings.Editable()->Copy(*record->Locked()->Demographic()->SolarInterpretation());
    settings.Editable()->WorkExposures()->Clear();
    TCalculationCheck check(expected, *record->Locked(), *settings.Editable(), compare);
    EXPECT_TRUE(CheckWorkExposure(check));
    EXPECT_TRUE(sink.Messages.isEmpty());

    TRecordBuilder builder;
    builder.File(Path(QStringLiteral("open.txf")))
        .Event(oeWakeUp, At(0, 6))
        .Reading(At(0, 6, 10), 500)
        .StartWork(At(0, 8), 0)
        .Reading(At(0, 12, 10), 450)
        .Event(oeGoToBed, At(0, 23));
    ASSERT_TRUE(builder.Build()->Saveable()->SaveToXMLNoOverwriteCheck());
    Write(QStringLiteral("open.txt"), "4 3 2024 8 0 4 3 2024 16 0\r\n");
    const QByteArray line = "WORKEXPOSURE \"open.txf\" \"open.txt\"";
    EXPECT_FALSE(Run(line));
    EXPECT_EQ(Sink.Messages, QStringList{"Error performing test \"" + line +
                                         "\": No end of work follows the start of work at 04/03/2024 08:00"});
}
