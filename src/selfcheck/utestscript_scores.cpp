// The checks of the 2b score: its quality and every complex with the overall scores.
#include "analysis/ucalcobjects.h"
#include "selfcheck/utestscript_checks.h"

#include <utility>
#include <vector>

namespace {

// The figures of a complex in the order of its block: the variables a, b, ... and the differences with
// their names.
struct TComplexFigures
{
    // Position gives the letter: index 0 is a, index 7 is h. CheckComplex builds the letter in its
    // messages from the index, so a value put in the wrong place is also reported under the wrong
    // name.
    std::vector<long double> Variables;
    // The position of a difference is also the second index CheckComplex passes to getCoeff(), so
    // reordering this list pairs differences with the wrong coefficients. The names are kept as
    // bare pointers and must be string literals.
    std::vector<std::pair<const char *, long double>> Differences;
};

// Gives eight variables and five differences for complex type 0, ten variables and seven
// differences for any other type. These sizes decide how many expected lines CheckComplex reads.
TComplexFigures FiguresOf(const TOneComplex &complex)
{
    TComplexFigures figures;
    figures.Variables = {complex.a(), complex.b(), complex.c(), complex.d(),
                         complex.e(), complex.f(), complex.g(), complex.h()};
    // The casts below are static and check nothing at run time: ComplexType() must agree with the
    // real class of the object.
    if (complex.ComplexType() == 0) {
        const auto &rwr = static_cast<const TOneRWRComplex &>(complex);
        figures.Differences = {{"a minus b", rwr.amb()},
                               {"c minus d", rwr.cmd()},
                               {"a minus e", rwr.ame()},
                               {"f minus g", rwr.fmg()},
                               {"h minus d", rwr.hmd()}};
    } else {
        const auto &wrw = static_cast<const TOneWRWComplex &>(complex);
        // Added after a to h so that i and j get indexes 8 and 9, the places their letters are
        // worked out from.
        figures.Variables.push_back(wrw.i());
        figures.Variables.push_back(wrw.j());
        figures.Differences = {{"a minus b", wrw.amb()}, {"a minus c", wrw.amc()}, {"a minus d", wrw.amd()},
                               {"e minus f", wrw.emf()}, {"a minus g", wrw.amg()}, {"e minus h", wrw.emh()},
                               {"i minus j", wrw.imj()}};
    }
    return figures;
}

// " for complex 04/03/2024 - 24/03/2024. ": from the start of its first period's first day to the end
// of its third period's last day.
QString ComplexLabel(const TOneComplex &complex)
{
    return QStringLiteral(" for complex ") +
           FormatDateTime(QStringLiteral("dd/mm/yyyy"), complex.getPeriod(0)->getPseudoDay(0)->StartDT()) +
           QStringLiteral(" - ") +
           FormatDateTime(QStringLiteral("dd/mm/yyyy"), complex.getPeriod(2)->LastPseudoDay()->EndDT()) +
           QStringLiteral(". ");
}

// One line holding one real.
bool CompareRealLine(TCalculationCheck &check, const QString &prefix, long double found)
{
    const bool result = CompareReal(check, prefix, found);
    // Moves on whether or not the value agreed, so one wrong value does not shift the comparisons
    // after it.
    check.Expected.NextLine();
    return result;
}

// The block of lines of one complex: its dates, variables, differences with their coefficients, totals
// and score.
bool CheckComplex(TCalculationCheck &check, const TOneComplex &complex)
{
    const QString label = ComplexLabel(complex);
    // DateOf is applied to both ends, so the time of day at which a pseudo day starts or ends does
    // not enter the comparison with the expected dates.
    const TDateTime start = DateOf(complex.getPeriod(0)->getPseudoDay(0)->StartDT());
    const TDateTime end = DateOf(complex.getPeriod(2)->LastPseudoDay()->EndDT());
    bool result = check.Compare.CheckDateTime(QStringLiteral("Error: Incorrect starting period") + label,
                                              start, check.Expected.DateTimeText(), ThreeSeconds);
    check.Expected.NextLine();
    // The comparison comes before "&& result" because && stops at a false left side. With the
    // order turned round, one mismatch would leave the later values unchecked.
    result = check.Compare.CheckDateTime(QStringLiteral("Error: Incorrect ending period") + label, end,
                                         check.Expected.DateTimeText(), ThreeSeconds) &&
             result;
    check.Expected.NextLine();

    const TComplexFigures figures = FiguresOf(complex);
    // One line per variable, eight or ten in all; index 9 gives the letter j.
    for (size_t v = 0; v < figures.Variables.size(); ++v) {
        // Only the prefixes of a and b end in a blank.
        const QString prefix =
            QStringLiteral("Error: incorrect %1 value").arg(QChar(u'a' + static_cast<char16_t>(v))) +
            (v < 2 ? QStringLiteral(" ") : QString());
        result = CompareRealLine(check, prefix + label, figures.Variables[v]) && result;
    }
    // One line per difference with five reals: the difference itself, then its four coefficients.
    for (size_t n = 0; n < figures.Differences.size(); ++n) {
        const QString name = QLatin1String(figures.Differences[n].first);
        result = CompareReal(check, QStringLiteral("Error: Incorrect value for ") + name + label,
                             figures.Differences[n].second) &&
                 result;
        // The message counts coefficients from 1, getCoeff() from 0: coefficient 1 of "c minus d",
        // the second difference, is getCoeff(0, 1).
        for (int j = 1; j <= 4; ++j)
            result = CompareReal(check,
                                 QStringLiteral("Error: Incorrect value for coefficient %1 of ").arg(j) +
                                     name + label,
                                 complex.getCoeff(j - 1, static_cast<int32_t>(n))) &&
                     result;
        check.Expected.NextLine();
    }
    // The four totals share one line, so NextLine() follows the loop and is not inside it.
    for (int t = 0; t < 4; ++t)
        result = CompareReal(check, QStringLiteral("Error: Incorrect %1's total").arg(t + 1) + label,
                             complex.getTotal(t)) &&
                 result;
    check.Expected.NextLine();
    // The score closes the block. A complex of type 0 takes 2 + 8 + 5 + 1 + 1 = 17 lines, any
    // other 2 + 10 + 7 + 1 + 1 = 21.
    return CompareRealLine(check, QStringLiteral("Error: Incorrect score") + label, complex.Utilities2()) &&
           result;
}

// The lines of texts of one list, one whole line each.
bool CheckTextLines(TCalculationCheck &check, const QStringList &texts, const QString &prefix)
{
    bool result = true;
    // The calculated list sets how many lines are read: two texts take two lines, an empty list
    // takes none and agrees.
    for (const QString &text : texts) {
        result = check.Compare.CheckString(prefix, text, check.Expected.RestOfLine()) && result;
        check.Expected.NextLine();
    }
    return result;
}

} // namespace

// The expected lines are one yes/no word, then the days of ThreeReadingDates(), then the complexes
// of InvalidComplex(). The two lists follow each other with no separator, so the second starts on
// the line where the first stopped.
bool CheckQuality(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TTelvoQuality &quality = *check.Score().Quality();
    bool result = check.Compare.CheckBoolean(QStringLiteral("Error: Quality incorrect. "),
                                             quality.Telvo2Quality(), check.Expected.YesNo());
    check.Expected.NextLine();
    result = CheckTextLines(check, quality.ThreeReadingDates(),
                            QStringLiteral("Error: Incorrect day with less than 4 readings. ")) &&
             result;
    result = CheckTextLines(
                 check, quality.InvalidComplex(),
                 QStringLiteral("Error: Incorrect complex with a working period of less than 3 days. ")) &&
             result;
    return result;
}

// Reads one block per calculated complex, in index order, and then four lines with the overall
// scores. Two complexes of type 0 and one of another type need 17 + 17 + 21 + 4 = 59 lines.
bool CheckTelvo2Score(TCalculationCheck &check)
{
    if (!check.Calculate())
        return false;
    const TCalculateTelvo2bScore &score = check.Score();
    const TComplexListReadOnly &complexes = *score.Complexes();
    bool result = true;
    // The number of blocks comes from the calculation. With no complexes the reading starts at
    // once with the overall scores.
    for (int32_t i = 0; i < complexes.Count(); ++i)
        result = CheckComplex(check, *complexes.getByIndex(i)) && result;
    // The four overall scores are told apart by their line alone: all complexes, quality
    // complexes, highest three consecutive, highest three consecutive of quality. A new score
    // needs its place both here and in the expected files.
    result = CompareRealLine(check, QStringLiteral("Error: Incorrect all complexes score. "),
                             score.Utilities2()) &&
             result;
    result = CompareRealLine(check, QStringLiteral("Error: Incorrect quality complexes score. "),
                             score.Utilities2QualityComplexesOnly()) &&
             result;
    result = CompareRealLine(check, QStringLiteral("Error: Incorrect highest 3 consecutive complex score. "),
                             score.Utilities2Max3Complex()) &&
             result;
    result = CompareRealLine(check,
                             QStringLiteral("Error: Incorrect highest 3 consecutive quality complex score. "),
                             score.Utilities2Max3QualityComplex()) &&
             result;
    return result;
}
