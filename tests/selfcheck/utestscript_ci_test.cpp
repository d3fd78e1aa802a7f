// The test script the continuous integration runs: every calculation check on the clinic record, against
// expected values written from the file layouts.
#include "clinicscripts.h"

#include "analysis/ucalcobjects.h"

namespace {

// The clinic record calculated with one setting changed.
std::unique_ptr<TCalculateTelvo2bScore> Calculated(const TSpirometryRecordReadOnly &record,
                                                   const std::function<void(TInterpretation &)> &change)
{
    TInterpretationContainer settings;
    settings.Editable()->Copy(*record.Demographic()->SolarInterpretation());
    change(*settings.Editable());
    TRecordingSink sink;
    return CalculateRecord(record, *settings.Locked(), sink);
}

} // namespace

// Every check passes on the expected values written from its layout, with the script's comments and
// echoes around them.
TEST_F(TClinicScripts, EveryCheckPassesOnItsLayout)
{
    QByteArray script = "REM Calculation checks of the clinic record\r\n";
    QStringList expected;
    for (const QString &word : CheckWords()) {
        const QString file = word.toLower() + QStringLiteral(".txt");
        Write(file, Layout(word).Bytes());
        script += "ECHO Checking " + word.toLatin1() + "\r\nREM " + file.toLatin1() + "\r\n" +
                  word.toLatin1() + " \"clinic.txf\" \"" + file.toLatin1() + "\"\r\n";
        expected << QStringLiteral("Checking ") + word << QStringLiteral("Test successful");
    }
    EXPECT_TRUE(Run(script + "ECHO done\r\n"));
    EXPECT_EQ(Sink.Messages, expected + QStringList{QStringLiteral("done")});
    EXPECT_EQ(Sink.Messages.count(QStringLiteral("Test successful")), 26);
}

// The record gives every check figures to compare: every shift, both kinds of complex, outlying and
// excluded readings, a linearised meter, a waking reading the interpretation created and an explanation.
TEST_F(TClinicScripts, TheRecordGivesEveryCheckFigures)
{
    const auto plain = Calculated(Record(), [](TInterpretation &) {});
    ASSERT_TRUE(plain->DataValid());
    const TShiftData &shifts = *plain->AverageShift();
    for (const TExtendedMaxMinMeanTotalSDReadOnly *pef :
         {shifts.RestPef(), shifts.WorkPef(), shifts.DayPef(), shifts.AfternoonPef(), shifts.NightPef()})
        EXPECT_GT(pef->Count(), 20);
    bool kinds[2] = {false, false};
    for (int i = 0; i < plain->Complexes()->Count(); ++i)
        kinds[plain->Complexes()->getByIndex(i)->ComplexType()] = true;
    EXPECT_TRUE(kinds[0] && kinds[1]);
    EXPECT_EQ(plain->ExtremeValues()->Count(), 2);
    EXPECT_EQ(plain->Quality()->ThreeReadingDates().size(), 1);
    EXPECT_FALSE(plain->Quality()->InvalidComplex().isEmpty());
    for (const TAveragePefByHourFromWakingReadOnly *curve :
         {static_cast<const TAveragePefByHourFromWakingReadOnly *>(plain->AverageHourFromWake()->Rest()),
          static_cast<const TAveragePefByHourFromWakingReadOnly *>(plain->AverageHourFromWake()->Work())})
        EXPECT_GE(curve->Count(), 10);
    EXPECT_GT(plain->AverageHourFromWake()->Work()->SignificantDrops().size(), 0);
    EXPECT_GT(plain->AverageHour()->Work()->NumDropComparisons(), 0);

    // The meter is linearised, the 2-5-2 step runs and the marked readings can be left out.
    EXPECT_EQ(Calculated(Record(), [](TInterpretation &s) { s.setLinear(tsYes); })
                  ->Interpreter()
                  ->InterpretationReadOnly()
                  ->Linear(),
              tsYes);
    EXPECT_TRUE(Calculated(Record(), [](TInterpretation &s) { s.setTFT(true); })
                    ->Interpreter()
                    ->InterpretationReadOnly()
                    ->TFT());
    const auto excluded = Calculated(Record(), [](TInterpretation &s) {
        s.setExcludeRanges(true);
        s.setExcludeReadings(true);
    });
    EXPECT_EQ(excluded->AverageDay()->getByIndex(2)->PEF()->Count(),
              plain->AverageDay()->getByIndex(2)->PEF()->Count() - 1);
    EXPECT_EQ(excluded->AverageDay()->getByIndex(16)->PEF()->Count(),
              plain->AverageDay()->getByIndex(16)->PEF()->Count() - 2);

    const auto day = Calculated(Record(), [](TInterpretation &s) { s.setDay(true); });
    ASSERT_TRUE(day->Interpreter()->InterpretationReadOnly()->Day());
    EXPECT_GT(day->Interpreter()->DayInterpreter()->Explanations().Count(), 0);
    const TEventDataList &events = day->Interpreter()->DayInterpreter()->EventData();
    int created = 0;
    for (int i = events.NextWakeEvent(-1); i >= 0; i = events.NextWakeEvent(i))
        created += events.getByIndex(i)->WakingReadingCreated ? 1 : 0;
    EXPECT_GT(created, 0);
    EXPECT_EQ(Record().Demographic()->SolarInterpretation()->WorkExposures()->Count(), 2);
}
