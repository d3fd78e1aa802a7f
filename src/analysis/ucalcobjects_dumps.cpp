// Comma-separated dumps of a finished calculation and of its parts, for looking at the figures in a
// spreadsheet. They only write.

#include "analysis/ucalcobjects_dumps.h"

#include "analysis/ucalcobjects.h"
#include "foundation/fileio.h"

namespace {

// Leaves the line open, so that callers can put several such pairs on one line.
void WriteCountMean(TTextFile &f, const TExtendedMaxMinMeanTotalSDReadOnly &values)
{
    WriteInteger(f, values.Count());
    WriteComma(f);
    WriteExtended(f, values.Mean());
}

void WriteFrequencies(TTextFile &f, const TNumberFrequency &frequencies)
{
    // The figures carry no label, so a digit is known only by its place: the first line is digit
    // 0, the tenth digit 9.
    for (int32_t digit = 0; digit <= 9; ++digit) {
        WriteExtended(f, frequencies.getFrequency(digit));
        WriteLineBreak(f);
    }
}

// "00:30 02:30" for bin 0.
QString HourBinLabel(int32_t bin)
{
    // The start comes in hours while FormatDateTime takes days, hence the division: 0.5 / 24 shows
    // as 00:30. A bin is two hours long, so its end is 2.5 / 24, shown as 02:30. An end past
    // midnight, such as 24.5 / 24, shows as 00:30, since the format holds only the time of day.
    const double start = HourBinStartHours(bin);
    return FormatDateTime(QStringLiteral("hh:nn"), start / 24) + QLatin1Char(' ') +
           FormatDateTime(QStringLiteral("hh:nn"), (start + 2) / 24);
}

// Minimum, maximum and mode of the modal hours, as fractions of a day.
void WriteModeHours(TTextFile &f, const TIntegerMaxMinModeTotalReadOnly &hours)
{
    // Dividing by 24.0L keeps the fraction: hour 6 gives 0.25, where whole-number division would
    // give 0. The order is minimum, maximum, mode, unlike that of WriteMinModeMax.
    WriteExtended(f, hours.Min() / 24.0L);
    WriteComma(f);
    WriteExtended(f, hours.Max() / 24.0L);
    WriteComma(f);
    WriteExtended(f, hours.Mode() / 24.0L);
    WriteLineBreak(f);
}

// Writes the hours as whole numbers with the mode in the middle, and leaves the line open for the
// caller to go on.
void WriteMinModeMax(TTextFile &f, const TIntegerMaxMinModeTotalReadOnly &hours)
{
    WriteInteger(f, hours.Min());
    WriteComma(f);
    WriteInteger(f, hours.Mode());
    WriteComma(f);
    WriteInteger(f, hours.Max());
}

// The number of days and the means of their PEF and diurnal variations.
void WriteDayOfPeriod(TTextFile &f, const TAverageDayOfPeriodReadOnly &day)
{
    // Ends its own line but writes no day number, so a caller that wants one has to write it
    // first, as PeriodPefToFile does.
    WriteInteger(f, day.NumDays());
    WriteComma(f);
    WriteExtended(f, day.Pef()->Mean());
    WriteComma(f);
    WriteExtended(f, day.MeanDVP()->Mean());
    WriteComma(f);
    WriteExtended(f, day.MeanDVWR()->Mean());
    WriteLineBreak(f);
}

void WriteLengths(TTextFile &f, const TIntegerMaxMinMeanTotalSDReadOnly &lengths)
{
    WriteExtended(f, lengths.Mean());
    WriteComma(f);
    WriteInteger(f, lengths.Min());
    WriteComma(f);
    WriteInteger(f, lengths.Max());
    WriteComma(f);
    WriteInteger(f, lengths.Total());
    WriteLineBreak(f);
}

} // namespace

void AllToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    // The order of the calls is the layout of the file. Only the diurnal variations have column
    // headings, so a reader has to know the other sections by their place. The runs by shift and
    // the complexes are not included.
    PefsToFile(f, calc);
    GeneralToFile(f, calc);
    WorkRestToFile(f, calc);
    DVToFile(f, calc);
    NFToFile(f, calc);
    HPefsToFile(f, calc);
    PeriodWorkPefsToFile(f, calc);
    PeriodRestPefsToFile(f, calc);
}

void PefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    // The days know their readings but not their diurnal variation, which depends on figures of
    // the whole calculation; the function passed in fetches it day by day.
    calc.AverageDay()->ToFile(f, [&calc](int32_t day) { return calc.GetPefsDV(day); });
}

void GeneralToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    // The date on which the dump is made, not one from the record.
    WriteDate(f, Date());
    WriteLineBreak(f);
    WriteExtended(f, calc.Utilities2QualityComplexesOnly());
    WriteLineBreak(f);
    WriteExtended(f, calc.Utilities2());
    WriteLineBreak(f);
    WriteLineBreak(f);
}

void WorkRestToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    WriteLineBreak(f);
    WriteLineBreak(f);
    const TPeriodLengthsByShift &lengths = *calc.AverageShift()->PeriodLengths();
    // The lines have no titles: work, rest, day, afternoon and night are told apart only by this
    // order.
    for (const TIntegerMaxMinMeanTotalSDReadOnly *run :
         {lengths.Work(), lengths.Rest(), lengths.Day(), lengths.Afternoon(), lengths.Night()})
        WriteLengths(f, *run);
    WriteLineBreak(f);
}

void DVToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    // A predicted value of 0 stands for none entered, and the variations are then given against
    // the record's own mean. The heading below says which was used.
    const bool byPredicted = calc.PseudoDays()->Predicted() != 0;
    const TMeanExtendedByShiftReadOnly &dvs =
        byPredicted ? *calc.AverageShift()->DVsPredicted() : *calc.AverageShift()->DVsWholeRecord();
    // Both heading lines start with a comma because the first column holds the row titles.
    WriteText(f, byPredicted ? QStringLiteral(",By Predicted") : QStringLiteral(",By Whole Record Mean"));
    WriteLineBreak(f);
    WriteText(f, QStringLiteral(",Min,Mean,Max"));
    WriteLineBreak(f);
    const std::pair<const char *, const TExtendedMaxMinMeanTotalSDReadOnly *> rows[] = {
        {"Whole Record", dvs.WholeRecord()}, {"Work Days", dvs.Work()},
        {"Day Shift Days", dvs.Day()},       {"Afternoon Shift Days", dvs.Afternoon()},
        {"Night Shift Days", dvs.Night()},   {"Rest Days", dvs.Rest()}};
    for (const auto &[title, values] : rows) {
        WriteText(f, QString::fromLatin1(title));
        WriteComma(f);
        values->ToFile(f);
        WriteLineBreak(f);
    }
}

void NFToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    // Tens take ten lines, then come three blank ones, then ten lines of ones, so a spreadsheet
    // finds the ones from the fourteenth line of this section.
    WriteFrequencies(f, *calc.NumberFrequencies()->Tens());
    WriteLineBreak(f);
    WriteLineBreak(f);
    WriteLineBreak(f);
    WriteFrequencies(f, *calc.NumberFrequencies()->Ones());
    WriteLineBreak(f);
}

// The night columns run twelve hours later, so that a night shift's hours line up with the day's.
void HPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    const TAveragePefByHourByShiftReadOnly &hours = *calc.AverageHour();
    const std::array<const TAveragePefByHourReadOnly *, 4> dayCurves = {hours.Rest(), hours.Work(),
                                                                        hours.Day(), hours.Afternoon()};
    for (int32_t bin = 0; bin < HourBinCount; ++bin) {
        // Six bins of two hours make the twelve hours, and the remainder brings bins past the last
        // one back to the start. The line for bin 0, 00:30 to 02:30, thus also carries bin 6,
        // twelve hours later.
        const int32_t nightBin = (bin + 6) % HourBinCount;
        WriteText(f, HourBinLabel(bin));
        for (const TAveragePefByHourReadOnly *curve : dayCurves) {
            WriteComma(f);
            OneHPefToFile(f, *curve, bin);
        }
        WriteComma(f);
        WriteText(f, HourBinLabel(nightBin));
        WriteComma(f);
        // Rest is written a second time, now at the night bin, so that the night figures stand
        // beside rest figures of the same clock time.
        OneHPefToFile(f, *hours.Rest(), nightBin);
        WriteComma(f);
        OneHPefToFile(f, *hours.Night(), nightBin);
        WriteLineBreak(f);
    }
    // Two lines below the table, for work days only; DumpHourlyPEFs gives the same hours for every
    // group.
    WriteModeHours(f, *hours.ModeWorkTimes()->getWork(0));
    WriteModeHours(f, *hours.ModeWorkTimes()->getWork(1));
}

void OneHPefToFile(TTextFile &f, const TAveragePefByHourReadOnly &hours, int32_t bin)
{
    // Neither a comma nor a line break is added, as HPefsToFile places several curves on a line
    // and HPefToFile only one.
    WriteCountMean(f, *hours.getPEF(bin));
}

void HPefToFile(TTextFile &f, const TAveragePefByHourReadOnly &hours)
{
    for (int32_t bin = 0; bin < HourBinCount; ++bin) {
        OneHPefToFile(f, hours, bin);
        WriteLineBreak(f);
    }
    WriteLineBreak(f);
}

void PeriodWorkPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    PeriodPefToFile(f, *calc.AverageDayOfPeriod()->Work());
}

void PeriodRestPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    PeriodPefToFile(f, *calc.AverageDayOfPeriod()->Rest());
}

void PeriodDayPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    PeriodPefToFile(f, *calc.AverageDayOfPeriod()->Day());
}

void PeriodAfternoonPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    PeriodPefToFile(f, *calc.AverageDayOfPeriod()->Afternoon());
}

void PeriodNightPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    PeriodPefToFile(f, *calc.AverageDayOfPeriod()->Night());
}

void PeriodPefToFile(TTextFile &f, const TAverageDayOfPeriodListReadOnly &days)
{
    // Items outlive Initialise, so after a recalculation with shorter runs the last ones can hold
    // no days. The loop stops at the first of these: counts of 5, 4, 0 and 0 give two lines. The
    // test on Count() has to come first, as getByIndex raises an error past the end.
    for (int32_t i = 0; i < days.Count() && days.getByIndex(i)->NumDays() > 0; ++i) {
        // The day's position in its run, counted from 1 where the items count from 0.
        WriteInteger(f, i + 1);
        WriteComma(f);
        WriteDayOfPeriod(f, *days.getByIndex(i));
    }
    WriteLineBreak(f);
}

void RWRToFile(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    calc.Complexes()->ToFile(f);
}

void DumpDayMinMeanMax(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    for (int32_t day = 0; day < calc.AverageDay()->Count(); ++day) {
        WriteInteger(f, day);
        calc.AverageDay()->getByIndex(day)->PEF()->ToFile(f);
        WriteLineBreak(f);
    }
}

void DumpPeriodMinMeanMax(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    for (int32_t p = 0; p < calc.Periods()->Count(); ++p) {
        // Every period has a line, including those of unknown work state or without readings that
        // TComplexList::Finalise passes over.
        const TOnePeriod &period = *calc.Periods()->getByIndex(p);
        period.Mins()->ToFile(f);
        WriteComma(f);
        period.Means()->ToFile(f);
        WriteComma(f);
        period.Maxs()->ToFile(f);
        WriteLineBreak(f);
    }
}

void DumpScoreData(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    for (int32_t c = 0; c < calc.Complexes()->Count(); ++c) {
        // The call is virtual, so each kind writes its own variables and differences; a blank line
        // parts the complexes.
        calc.Complexes()->getByIndex(c)->DumpEverything(f);
        WriteLineBreak(f);
    }
}

void DumpDiurnalVariations(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    // One line for each day without a label, so the first line is day 0. The percentage of
    // predicted comes before that of the record's mean, as in the daily dump.
    for (int32_t day = 0; day < calc.AverageDay()->Count(); ++day) {
        const TDVTypes dv = calc.GetPefsDV(day);
        WriteExtended(f, dv.P);
        WriteComma(f);
        WriteExtended(f, dv.WR);
        WriteLineBreak(f);
    }
}

void DumpHourlyPEFs(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    const TAveragePefByHourByShiftReadOnly &hours = *calc.AverageHour();
    const TModeWorkTimesByShift &modes = *hours.ModeWorkTimes();
    using TModes = TIntegerMaxMinModeTotalReadOnly *(TModeWorkTimesByShift::*)(int) const;
    // Each group pairs its curve with a pointer to the matching getter, because the getter has to
    // be called with both 0 and 1 below. Rest comes first here, while the other dumps by group
    // start with work.
    const std::pair<TModes, const TAveragePefByHourReadOnly *> groups[] = {
        {&TModeWorkTimesByShift::getRest, hours.Rest()},
        {&TModeWorkTimesByShift::getWork, hours.Work()},
        {&TModeWorkTimesByShift::getDay, hours.Day()},
        {&TModeWorkTimesByShift::getAfternoon, hours.Afternoon()},
        {&TModeWorkTimesByShift::getNight, hours.Night()}};
    for (const auto &[modeHours, curve] : groups) {
        // A line holds three hours for index 0, three for index 1, then one mean for each bin, so
        // the means start in the seventh column. No reading counts are written, unlike in
        // HPefToFile.
        WriteMinModeMax(f, *(modes.*modeHours)(0));
        WriteComma(f);
        WriteMinModeMax(f, *(modes.*modeHours)(1));
        WriteComma(f);
        for (int32_t bin = 0; bin < HourBinCount; ++bin) {
            WriteExtended(f, curve->getPEF(bin)->Mean());
            WriteComma(f);
        }
        WriteLineBreak(f);
    }
}

void DumpPEFsByDayOfPeriod(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    const TAverageDayOfPeriodByShift &byPeriod = *calc.AverageDayOfPeriod();
    // Unlike PeriodPefToFile, this writes items without days too, and neither day numbers nor
    // blank lines between the lists. Finding where a list ends therefore takes its Count().
    for (const TAverageDayOfPeriodListReadOnly *days :
         {byPeriod.Work(), byPeriod.Rest(), byPeriod.Day(), byPeriod.Afternoon(), byPeriod.Night()})
        for (int32_t i = 0; i < days->Count(); ++i)
            WriteDayOfPeriod(f, *days->getByIndex(i));
}

void DumpNumberPreference(TTextFile &f, const TCalculateTelvo2bScore &calc)
{
    WriteFrequencies(f, *calc.NumberFrequencies()->Tens());
    WriteFrequencies(f, *calc.NumberFrequencies()->Ones());
}

// The parts' own dumps.

void TAverageEverythingByDayList::ToFile(TTextFile &f, const std::function<TDVTypes(int32_t)> &dv) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const TExtendedMaxMinMeanTotalSDReadOnly &pef = *getByIndex(i)->PEF();
        // Items are consecutive calendar days, so item i lies i days after the start date, and
        // days without readings keep their place.
        WriteDate(f, FStartDate + i);
        WriteComma(f);
        WriteShortDayName(f, FStartDate + i);
        WriteComma(f);
        WriteInteger(f, pef.Count());
        WriteComma(f);
        // A day without readings has no minimum, mean or maximum to show, and dv is not called for
        // it. Its line ends after the count of 0, so it has fewer columns than the others.
        if (pef.Count() > 0) {
            const TDVTypes variation = dv(i);
            for (long double value : {pef.Min(), pef.Mean(), pef.Max()}) {
                WriteExtended(f, value);
                WriteComma(f);
            }
            WriteExtended(f, variation.P);
            WriteComma(f);
            WriteExtended(f, variation.WR);
        }
        WriteLineBreak(f);
    }
    WriteLineBreak(f);
}

void TComplexListReadOnly::ToFile(TTextFile &f) const
{
    for (int32_t c = 0; c < Count(); ++c) {
        const TOneComplex &complex = *getByIndex(c);
        WriteText(f, complex.ShortComplexDesc());
        WriteComma(f);
        WriteExtended(f, complex.Utilities2());
        WriteComma(f);
        // Goes through the periods in time order, with minima, means and maxima for each, which
        // makes nine groups of figures on a line. Each group is followed by a comma, the last one
        // too.
        for (int32_t p = 0; p < 3; ++p)
            for (const TExtendedMaxMinMeanTotalSDReadOnly *values :
                 {complex.getMin(p), complex.getMean(p), complex.getMax(p)}) {
                values->ToFile(f);
                WriteComma(f);
            }
        WriteLineBreak(f);
    }
}

void TOneComplex::DumpFigures(TTextFile &f, const std::vector<long double> &variables,
                              const std::vector<QString> &rows, const std::vector<long double> &differences,
                              const std::function<long double(int32_t, int32_t)> &term) const
{
    for (size_t v = 0; v < variables.size(); ++v) {
        // The label comes from the position alone: 0 gives a, 7 gives h and 9 gives j. Callers
        // therefore have to pass the variables in letter order without gaps.
        WriteText(f, QString(QChar(u'a' + static_cast<char16_t>(v))) + QLatin1Char(','));
        WriteExtended(f, variables[v]);
        WriteLineBreak(f);
    }
    // The two empty columns stand above the difference's label and its value, so the class numbers
    // head the terms.
    WriteText(f, QStringLiteral(",,1, 2, 3, 4"));
    WriteLineBreak(f);
    // The table is turned round against fcoeffs: differences run down the lines and classes
    // across. Both rows and differences are read up to rows.size(), so differences must not be the
    // shorter.
    for (size_t column = 0; column < rows.size(); ++column) {
        // The label brings its own comma, so none is written before the value.
        WriteText(f, rows[column]);
        WriteExtended(f, differences[column]);
        for (int32_t row = 0; row < 4; ++row) {
            WriteComma(f);
            // Only the columns of differences are asked for, never the constant behind them. The
            // terms shown for a class therefore add up to its total less the constant: for class 1
            // of a rest-work-rest complex, the total is lower than their sum by 2.073.
            WriteExtended(f, term(row, static_cast<int32_t>(column)));
        }
        WriteLineBreak(f);
    }
    // The empty first column moves the totals under the classes they belong to.
    WriteText(f, QStringLiteral(",Totals,"));
    for (int32_t row = 0; row < 4; ++row) {
        if (row > 0)
            WriteComma(f);
        WriteExtended(f, ftotals[row]);
    }
    WriteLineBreak(f);
    WriteText(f, QStringLiteral(",Score,"));
    WriteExtended(f, FUtilities2);
    WriteLineBreak(f);
}

void TOneRWRComplex::DumpEverything(TTextFile &f) const
{
    // Labels and differences follow the column order that Calculate gave to FillTerms, as the
    // column number passed to the function picks the terms that go with them. It reads fcoeffs
    // directly, which keeps the long double figures that getCoeff would narrow to float.
    DumpFigures(f, {fa, fb, fc, fd, fe, ff, fg, fh},
                {QStringLiteral("a - b,"), QStringLiteral("c - d,"), QStringLiteral("a - e,"),
                 QStringLiteral("f - g,"), QStringLiteral("h - d,")},
                {famb, fcmd, fame, ffmg, fhmd},
                [this](int32_t row, int32_t column) { return fcoeffs[row][column]; });
}

void TOneWRWComplex::DumpEverything(TTextFile &f) const
{
    // Ten variables and seven differences here, so fi and fj have to stay last to be labelled i
    // and j. Calculate has to have run before, or the dump shows the initial zeros.
    DumpFigures(f, {fa, fb, fc, fd, fe, ff, fg, fh, fi, fj},
                {QStringLiteral("a - b,"), QStringLiteral("a - c,"), QStringLiteral("a - d,"),
                 QStringLiteral("e - f,"), QStringLiteral("a - g,"), QStringLiteral("e - h,"),
                 QStringLiteral("i - j,")},
                {famb, famc, famd, femf, famg, femh, fimj},
                [this](int32_t row, int32_t column) { return fcoeffs[row][column]; });
}
