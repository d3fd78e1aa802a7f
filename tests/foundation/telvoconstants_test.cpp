/*
 * Pins the texts, codes, reading type table, meter correction and drawing attributes that belong
 * to the Telvo enumerations. Most tests walk a table whose row position is the enumerator's
 * ordinal, convert it forwards, often convert the result back, and then try values just outside
 * the range. Reordering an enumeration therefore breaks these tests even if each text stays the
 * same. The text tests share one table, built anew by TextConversions for each test, while the
 * remaining tests keep their tables local. No state passes from one test to another.
 */
#include "foundation/telvoconstants.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One enumeration's text conversions, described generically over ordinals so that one test walks
// every type.
struct TextConversion
{
    // Reported through SCOPED_TRACE, so that a failure inside the shared loops tells which
    // enumeration it concerns.
    const char *name;
    QStringList texts; // every value's text in value order
    std::function<QString(int)> toText;
    std::function<int(const QString &)> fromText;
    QString failure;                               // the message before the offending text
    std::function<void(QStringList &, bool)> fill; // empty for types without a list filler
};

// Hides the enumeration type behind an int, so that conversions of different types fit in one
// table. The cast does not check the ordinal, which lets a test pass one past the last value and
// reach the conversion's own range check.
template <typename E> std::function<QString(int)> ToText(QString (*f)(E))
{
    return [f](int i) { return f(static_cast<E>(i)); };
}

// The counterpart of ToText: the enumerator comes back as an ordinal, ready to be compared with a
// position in the text list. An exception from the conversion passes through unchanged.
template <typename E> std::function<int(const QString &)> FromText(E (*f)(const QString &))
{
    return [f](const QString &text) { return static_cast<int>(f(text)); };
}

// Rows must list their texts in enumerator order, since the position is used as the ordinal. A row
// with a filler must also end in "Various", because the filler test drops the last text when that
// entry is not wanted. Rows ending in empty braces have no filler of the common form and are
// skipped there.
std::vector<TextConversion> TextConversions()
{
    return {
        {"UIMode",
         {"Basic Mode", "Advanced Mode", "Research Mode"},
         ToText(UIModeToString),
         FromText(StringToUIMode),
         "Cannot convert to an Telvo User Interface Mode: ",
         {}},
        {"MeterType",
         {"Unknown", "Mini-Wright Linear", "Mini-Wright Non Linear", "EasyOne", "Ferraris Piko-1",
          "Vitalograph Diary", "MicroMedical Spida 5", "Mini-Wright Digital", "Asma1", "Other Non Linear",
          "Other Linear", "Various"},
         ToText(MeterTypeToString),
         FromText(StringToMeterType),
         "Cannot convert to an Telvo Meter type: ",
         MeterTypesToStrings},
        {"ConfoundingFactor",
         {"Not Checked", "None", "Probably None", "Present and excluded", "Present", "Various"},
         ToText(ConfoundingFactorToString),
         FromText(StringToConfoundingFactor),
         "Cannot convert to a Confounding Factor: ",
         ConfoundingFactorsToStrings},
        {"PosGSReason",
         {"Not a positive gold standard", "Positive Bronchial Challenge",
          "A clear history of asthmatic symptoms related to work exposure which improved away from work plus "
          "specific IgE to a relevant occupational allergen",
          "A clear history of asthmatic symptoms related to work exposure which improved away from work plus "
          "a "
          "fourfold increase in specific bronchial responsiveness between periods at and away from work",
          "Positive Gold Standard but reason unknown", "Various"},
         ToText(PosGSReasonToString),
         FromText(StringToPosGSReason),
         "Cannot convert to a Positive Gold Standard Reason: ",
         PosGSReasonsToStrings},
        {"NegGSReason",
         {"Not a negative gold standard",
          "Records in patients with occupational asthma relocated away from exposure to the causative agent",
          "Asymptomatic workers", "Not at work", "Negative bronchial challenge and follow up",
          "Records in patients with controlled exposure (such as wearing an air fed helmet)",
          "Negative gold standard but reason unknown", "Various"},
         ToText(NegGSReasonToString),
         FromText(StringToNegGSReason),
         "Cannot convert to a negative Gold Standard Reason: ",
         NegGSReasonsToStrings},
        {"InstructionType",
         {"Unknown", "Instructed by post", "Instructed by Telvo scientist",
          "Instructed by a Occupational Asthma Specialist", "Instructed by nurse",
          "Instructed on a previous occasion", "Instructed by other", "Various"},
         ToText(InstructionTypeToString),
         FromText(StringToInstructionType),
         "Cannot convert to an Instruction Type: ",
         InstructionTypesToStrings},
        {"ReadingCommentStatus",
         {"Unchecked", "Checked and Good", "Checked and Suspect", "Checked and Bad"},
         ToText(ReadingCommentStatusToString),
         FromText(StringToReadingCommentStatus),
         "Cannot convert to a Reading Status: ",
         {}},
        {"ChallengeResult",
         {"Not done", "Negative", "Early", "Late", "Dual", "Positive"},
         ToText(ChallengeResultToString),
         FromText(StringToChallengeResult),
         "Cannot convert to a Challenge Result: ",
         {}},
        {"Smoking",
         {"Unknown", "Current Smoker", "Ex-Smoker", "Never Smoked", "Various"},
         ToText(SmokingToString),
         FromText(StringToSmoking),
         "Cannot convert to a Smoking Type: ",
         SmokingsToStrings},
        {"PredictedRace",
         {"Unknown", "Caucasian", "Asian", "North African", "Black African", "Eastern", "Afro Caribbean",
          "Hispanic", "Other", "Various"},
         ToText(PredictedRaceToString),
         FromText(StringToPredictedRace),
         "Cannot convert to an Telvo Race type: ",
         PredictedRacesToStrings},
    };
}

// Returns the message instead of asserting, so callers can compare it with the full expected text.
// An action that raises nothing yields "no exception", which then fails the comparison. Exceptions
// not derived from Exception are not caught and reach the test framework.
QString RaisedMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("no exception");
}

} // namespace

TEST(TelvoConstantsTexts, EveryValueRoundTripsThroughItsText)
{
    for (const TextConversion &c : TextConversions()) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(c.toText(i), c.texts[i]);
            EXPECT_EQ(c.fromText(c.texts[i]), i);
        }
        // The number of texts is the first ordinal without one: three interface modes make 3
        // invalid. This also fails when an enumerator is added without extending the table here.
        EXPECT_THROW(c.toText(static_cast<int>(c.texts.size())), ERangeError);
    }
}

TEST(TelvoConstantsTexts, UnknownTextsRaiseTheMessageWithTheText)
{
    // The second text of each type serves as the sample. For the interface mode the bad inputs are
    // "ADVANCED MODE", " Advanced Mode" and "x", and each must appear unaltered after the type's
    // message.
    for (const TextConversion &c : TextConversions()) {
        SCOPED_TRACE(c.name);
        // Case counts, and so does a blank around the text.
        for (const QString &bad :
             {c.texts[1].toUpper(), QStringLiteral(" ") + c.texts[1], QStringLiteral("x")})
            EXPECT_EQ(RaisedMessage([&] { c.fromText(bad); }), c.failure + bad);
    }
}

TEST(TelvoConstantsTexts, ListFillersLeaveOutVariousUnlessAsked)
{
    for (const TextConversion &c : TextConversions()) {
        // An empty std::function tests as false; calling it would throw std::bad_function_call.
        if (!c.fill)
            continue;
        SCOPED_TRACE(c.name);
        // The old entry must disappear, which shows that a filler replaces the list's contents
        // rather than adding to them. The second call below relies on the same behaviour.
        QStringList list{QStringLiteral("left over")};
        c.fill(list, false);
        // Leaves off the last text: of the twelve meter types, eleven remain when "Various" is not
        // asked for.
        EXPECT_EQ(list, c.texts.mid(0, c.texts.size() - 1));
        c.fill(list, true);
        EXPECT_EQ(list, c.texts);
        EXPECT_EQ(list.last(), QStringLiteral("Various"));
    }
    // Challenge results have no "Various" entry, and their filler takes no flag, so it does not
    // fit the table and is checked here.
    QStringList results{QStringLiteral("left over")};
    ChallengeResultsToStrings(results);
    EXPECT_EQ(results, QStringList({"Not done", "Negative", "Early", "Late", "Dual", "Positive"}));
}

TEST(TelvoConstantsTexts, InstructionTypeAcceptsShortLongAndBlankTexts)
{
    // Full stops are part of the long texts, and the entry for "other" has none, so the strings
    // must be kept exactly as written. The specialist entry also differs in its words and capitals
    // from the short text.
    const QStringList longTexts = {"Unknown.",
                                   "Patient instructed by post.",
                                   "Patient instructed by Telvo scientist.",
                                   "Patient instructed by Occupational Asthma specialist.",
                                   "Patient instructed by nurse.",
                                   "Patient instructed on a previous occasion.",
                                   "Patient instructed by other",
                                   "Various"};
    for (int i = 0; i < longTexts.size(); ++i) {
        EXPECT_EQ(InstructionTypeToLongString(static_cast<TInstructionType>(i)), longTexts[i]);
        // One parser reads both forms: these long texts lead to the same ordinals as the short
        // texts in the shared table.
        EXPECT_EQ(StringToInstructionType(longTexts[i]), i);
    }
    // A text of blanks alone counts as unknown, yet blanks are not trimmed from other input: the
    // last line below raises because of a single leading blank.
    EXPECT_EQ(StringToInstructionType(QStringLiteral("   ")), itUnknown);
    EXPECT_EQ(StringToInstructionType(QString()), itUnknown);
    EXPECT_EQ(StringToInstructionType(QStringLiteral("Patient instructed by post.")), itPost);
    EXPECT_THROW(StringToInstructionType(QStringLiteral(" Instructed by post")), Exception);
}

TEST(TelvoConstantsTexts, ReadingStatusSentences)
{
    // These are sentence endings without a subject, starting in lower case, so the caller has to
    // put the subject in front.
    const QStringList sentences = {"has not been checked", "has been checked and is valid",
                                   "has been checked and is suspect", "has been checked and is not valid"};
    for (int i = 0; i < sentences.size(); ++i)
        EXPECT_EQ(ReadingCommentStatusToSentence(static_cast<TDFReadingCommentStatus>(i)), sentences[i]);
}

TEST(TelvoConstantsExpertScore, CurrentAndEarlierTextsInAnyCase)
{
    const QStringList current = {"Inadequate / Too difficult to score",
                                 "No evidence of occupational asthma on this record",
                                 "Occupational asthma unlikely but may need more investigation",
                                 "50 Percent chance of occupational asthma",
                                 "Probable occupational asthma",
                                 "Definite occupational asthma",
                                 "No score entered"};
    // Unlike the conversions in the shared table, this parser ignores case and answers esNone for
    // a text it does not know, so a caller cannot tell an unknown text from "No score entered".
    for (int i = 0; i < current.size(); ++i) {
        const auto score = static_cast<TExpertScore>(i);
        EXPECT_EQ(ExpertScoreToString(score), current[i]);
        EXPECT_EQ(StringToExpertScore(current[i]), score);
        // The earlier wording is produced by its own function and must still lead to the same
        // score, so that texts in either form can be read.
        EXPECT_EQ(StringToExpertScore(ExpertScoreToEarlierString(score)), score);
    }
    EXPECT_EQ(StringToExpertScore(QStringLiteral("PROBABLE OCCUPATIONAL ASTHMA")), esProbable);
    // Further accepted wordings that differ from the current texts. Matching is on the whole text,
    // not on its beginning: "Occupational asthma unlikely" gives esNo without the rest of the
    // current sentence, while "Probable" alone is not recognised.
    EXPECT_EQ(StringToExpertScore(QStringLiteral("Occupational asthma unlikely")), esNo);
    EXPECT_EQ(StringToExpertScore(
                  QStringLiteral("occupational asthma not definite but record inadequate to exclude it")),
              esPossible);
    EXPECT_EQ(StringToExpertScore(QStringLiteral("Probable")), esNone);
    EXPECT_EQ(StringToExpertScore(QString()), esNone);
}

TEST(TelvoConstantsExpertScore, PositivityRanksNoneLowest)
{
    // Ordinals 0 to 5 rank one higher than their own number, but ordinal 6, no score entered,
    // ranks 0. Comparing the raw ordinals would put a missing score above a definite one, so
    // comparisons have to go through the rank.
    const int ranks[] = {1, 2, 3, 4, 5, 6, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ExpertScorePositivity(static_cast<TExpertScore>(i)), ranks[i]);
}

TEST(TelvoConstantsShifts, NamesDescriptionsAndComplexes)
{
    const QStringList names = {"No Data", "Rest", "Day", "Afternoon", "Night", "Work"};
    const QStringList descriptions = {"Patient recorded no data",     "Patient rested",
                                      "Patient worked a day shift",   "Patient worked an afternoon shift",
                                      "Patient worked a night shift", "Patient worked"};
    // Script codes do not follow the enumeration: "No Data" is ordinal 0 but code 4, rest to night
    // move down to 0 to 3, and work keeps 5. Casting a shift to int would therefore give the wrong
    // code for the first five.
    const int testScriptCodes[] = {4, 0, 1, 2, 3, 5};
    for (int i = 0; i < names.size(); ++i) {
        const auto shift = static_cast<TelvoShiftType>(i);
        EXPECT_EQ(ShiftTypeToString(shift), names[i]);
        EXPECT_EQ(ShiftTypeToDescription(shift), descriptions[i]);
        EXPECT_EQ(ShiftTypeToTestScriptCode(shift), testScriptCodes[i]);
    }
    EXPECT_THROW(ShiftTypeToString(static_cast<TelvoShiftType>(6)), ERangeError);

    EXPECT_EQ(ComplexTypeToString(ocRWR), QStringLiteral("Rest-Work-Rest"));
    EXPECT_EQ(ComplexTypeToString(ocWRW), QStringLiteral("Work-Rest-Work"));
    // The index form takes a plain int and gives -1 a meaning of its own, a day outside any
    // complex. Just the next values on either side, -2 and 2, are out of range.
    EXPECT_EQ(ComplexIndexToString(-1), QStringLiteral("Day excluded"));
    EXPECT_EQ(ComplexIndexToString(0), QStringLiteral("Rest-Work-Rest"));
    EXPECT_EQ(ComplexIndexToString(1), QStringLiteral("Work-Rest-Work"));
    EXPECT_THROW(ComplexIndexToString(-2), ERangeError);
    EXPECT_THROW(ComplexIndexToString(2), ERangeError);
    EXPECT_THROW(ComplexTypeToString(static_cast<TelvoComplexType>(2)), ERangeError);
}

TEST(TelvoConstantsCodes, TablesAndTheirInverses)
{
    struct Case
    {
        const char *name;
        std::vector<int> codes; // value order; -1 where the value has no code to read back
        std::function<int(int)> toCode;
        std::function<int(int)> fromCode;
        // The first code past the end, which must be refused. It is given separately because the
        // codes are not in ascending order in each row.
        int codeCount;
    };
    // Meter types and expert scores are permuted: meter type 0 has code 3, while code 0 belongs to
    // meter type 2, and expert score 3 has code 5. In the other four rows code and ordinal are
    // equal, but the conversions are still tested in both directions.
    const std::vector<Case> cases = {
        {"MeterType",
         {3, 7, 0, 4, 5, 6, 9, 10, 11, 1, 2, 8},
         [](int v) { return MeterTypeToTDFCode(static_cast<TelvoMeterType>(v)); },
         [](int c) { return static_cast<int>(TDFCodeToMeterType(c)); },
         12},
        {"ExpertScore",
         {0, 1, 2, 5, 3, 4, 6},
         [](int v) { return ExpertScoreToTDFCode(static_cast<TExpertScore>(v)); },
         [](int c) { return static_cast<int>(TDFCodeToExpertScore(c)); },
         7},
        {"ReadingCommentStatus",
         {0, 1, 2, 3},
         [](int v) { return ReadingCommentStatusToTDFCode(static_cast<TDFReadingCommentStatus>(v)); },
         [](int c) { return static_cast<int>(TDFCodeToReadingCommentStatus(c)); },
         4},
        {"ConfoundingFactor",
         {0, 1, 2, 3, 4, 5},
         [](int v) { return ConfoundingFactorToTDFCode(static_cast<TConfoundingfactors>(v)); },
         [](int c) { return static_cast<int>(TDFCodeToConfoundingFactor(c)); },
         6},
        {"PosGSReason",
         {0, 1, 2, 3, 4, 5},
         [](int v) { return PosGSReasonToTDFCode(static_cast<TPosGSReason>(v)); },
         [](int c) { return static_cast<int>(TDFCodeToPosGSReason(c)); },
         6},
        {"NegGSReason",
         {0, 1, 2, 3, 4, 5, 6, 7},
         [](int v) { return NegGSReasonToTDFCode(static_cast<TNegGSReason>(v)); },
         [](int c) { return static_cast<int>(TDFCodeToNegGSReason(c)); },
         8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int value = 0; value < static_cast<int>(c.codes.size()); ++value) {
            EXPECT_EQ(c.toCode(value), c.codes[value]);
            // Reading back the code just checked shows that the two conversions are inverses, so a
            // change to one needs the matching change to the other.
            EXPECT_EQ(c.fromCode(c.codes[value]), value);
        }
        EXPECT_THROW(c.fromCode(-1), ERangeError);
        EXPECT_THROW(c.fromCode(c.codeCount), ERangeError);
    }
    // The forward direction checks its range too: twelve meter types make 12 the first invalid
    // ordinal.
    EXPECT_THROW(MeterTypeToTDFCode(static_cast<TelvoMeterType>(12)), ERangeError);
}

TEST(TelvoConstantsCodes, EventTypes)
{
    // Two neighbouring pairs are swapped: ordinals 1 and 2 have codes 1 and 0, and ordinals 3 and
    // 4 have codes 3 and 2. From ordinal 5 on, the code is one less than the ordinal. The value
    // oeNothing gets -1, which marks the lack of a code.
    const int codes[] = {-1, 1, 0, 3, 2, 4, 5, 6, 7};
    for (int value = oeNothing; value <= oeDiscontinuity; ++value)
        EXPECT_EQ(EventTypeToTDFCode(static_cast<TelvoEventType>(value)), codes[value]);
    // The way back starts after oeNothing, because its -1 is no readable code and raises, as
    // checked below.
    for (int value = oeWakeUp; value <= oeDiscontinuity; ++value)
        EXPECT_EQ(TDFCodeToEventType(codes[value]), value);
    // Code 8 stands for no item kind; a custom value has no code.
    EXPECT_EQ(TDFCodeToEventType(8), oeNothing);
    EXPECT_THROW(TDFCodeToEventType(9), ERangeError);
    EXPECT_THROW(TDFCodeToEventType(-1), ERangeError);
    EXPECT_THROW(EventTypeToTDFCode(oeCustom), ERangeError);
}

TEST(TelvoConstantsReadingTypes, Table)
{
    struct Row
    {
        TDFReadingType type;
        const char *name, *title, *shortTitle, *units, *format, *formatted;
        TDFReadingEntryType entry;
        bool x10;
        // Kept as long double, with L suffixes on the fractions in the table, because the
        // comparison is exact. Where long double is wider than double, 0.1 and 0.1L are different
        // numbers.
        long double majorUnit;
        int multiplier;
        const char *ones, *tens;
    };
    // "formatted" is 3.456 in the type's format.
    const Row rows[] = {
        {ortPEF, "PEF", "Peak Expiratory Flow (PEF) Litres / Minute", "PEF (L/Min)", "l/min", "%-.0f", "3",
         retInteger, true, 20, 1, "Ones Frequency", "Tens Frequency"},
        {ortFEV1, "FEV1", "Forced Expiratory Volume First Second (FEV1) Litres", "FEV1 (L)", "l", "%-1.2f",
         "3.46", retFloat, false, 0.1L, 100, "Hundredths Frequency", "Tenths Frequency"},
        {ortFEV3, "FEV3", "Forced Expiratory Volume First Three Seconds (FEV3) Litres", "FEV3 (L)", "l",
         "%-1.2f", "3.46", retFloat, false, 0.2L, 100, "Hundredths Frequency", "Tenths Frequency"},
        {ortFEV6, "FEV6", "Forced Expiratory Volume First Six Seconds (FEV6) Litres", "FEV6 (L)", "l",
         "%-1.2f", "3.46", retFloat, false, 0.2L, 100, "Hundredths Frequency", "Tenths Frequency"},
        {ortFVC, "FVC", "Forced Vital Capacity (FVC) Litres", "FVC (L)", "l", "%-1.2f", "3.46", retFloat,
         false, 0.2L, 100, "Hundredths Frequency", "Tenths Frequency"},
        {ortFEF25, "FEF25", "Forced Expiratory Flow at 25% (FEF25) Litres / Minute", "FEF25 (L/Min)", "l/min",
         "%-.0f", "3", retFloat, true, 20, 1, "Ones Frequency", "Tens Frequency"},
        {ortFEF50, "FEF50", "Forced Expiratory Flow at 50% (FEF50) Litres / Minute", "FEF50 (L/Min)", "l/min",
         "%-.0f", "3", retFloat, true, 20, 1, "Ones Frequency", "Tens Frequency"},
        {ortFEF75, "FEF75", "Forced Expiratory Flow at 75% (FEF75) Litres / Minute", "FEF75 (L/Min)", "l/min",
         "%-.0f", "3", retFloat, true, 20, 1, "Ones Frequency", "Tens Frequency"},
        {ortFEF2575, "FEF2575", "Forced Expiratory Flow 25% - 75% (FEF2575) Litres / Minute",
         "FEF2575 (L/Min)", "l/min", "%-.0f", "3", retFloat, true, 20, 1, "Ones Frequency", "Tens Frequency"},
        {ortPIF, "PIF", "Peak Inspiratory Flow (PIF) Litres / Minute", "PIF (L/Min)", "l/min", "%-.0f", "3",
         retFloat, true, 20, 1, "Ones Frequency", "Tens Frequency"},
    };
    QStringList names;
    ReadingTypesToStrings(names);
    // Has to be an assertion that ends the test, since the loop uses the reading type as an index
    // into this list.
    ASSERT_EQ(names.size(), ReadingTypeCount);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const TReadingTypeInfo &info = ReadingTypeInfo(r.type);
        EXPECT_EQ(info.Name, QLatin1String(r.name));
        // A name's position in the filled list equals the enumerator, so a list index can be
        // turned back into a reading type.
        EXPECT_EQ(names[r.type], QLatin1String(r.name));
        EXPECT_EQ(info.Title, QLatin1String(r.title));
        EXPECT_EQ(info.ShortTitle, QLatin1String(r.shortTitle));
        EXPECT_EQ(info.Units, QLatin1String(r.units));
        EXPECT_EQ(info.Format, QLatin1String(r.format));
        // Formatting goes through the type's own format: 3.456 becomes "3" for flows in litres per
        // minute and "3.46" for volumes in litres.
        EXPECT_EQ(FormatReadingValue(r.type, 3.456L), QLatin1String(r.formatted));
        EXPECT_EQ(info.EntryType, r.entry);
        EXPECT_EQ(info.X10Entry, r.x10);
        EXPECT_EQ(info.MajorUnit, r.majorUnit);
        // The multiplier and the two titles belong together. With 100, a reading of 3.46 becomes
        // 346, whose last two digits are the tenths and hundredths; with 1, the last two digits
        // are the tens and ones.
        EXPECT_EQ(info.NumPrefMultiplier, r.multiplier);
        EXPECT_EQ(info.OnesNumPrefTitle, QLatin1String(r.ones));
        EXPECT_EQ(info.TensNumPrefTitle, QLatin1String(r.tens));
        // The lookup takes lower-case names, so the table's own name has to be lowered first.
        EXPECT_EQ(LowerCaseStringToReadingType(QString::fromLatin1(r.name).toLower()), r.type);
    }
    // The ten reading types have ordinals 0 to 9.
    EXPECT_THROW(ReadingTypeInfo(static_cast<TDFReadingType>(10)), ERangeError);
}

TEST(TelvoConstantsReadingTypes, NamesMustComeLowerCased)
{
    EXPECT_EQ(LowerCaseStringToReadingType(QStringLiteral("pef")), ortPEF);
    // The function does not lower the name itself, it refuses it, and the message repeats the text
    // as given. Even the exact name from the table fails, so lowering is the caller's duty.
    EXPECT_EQ(RaisedMessage([] { LowerCaseStringToReadingType(QStringLiteral("PEF")); }),
              QStringLiteral("Invalid type in LowerCaseStringToReadingType: PEF"));
    EXPECT_THROW(LowerCaseStringToReadingType(QStringLiteral("Fev1")), Exception);
}

TEST(TelvoConstantsReadingTypes, FormatRoundsHalvesUp)
{
    EXPECT_EQ(FormatReadingValue(ortFEV1, 3.456L), QStringLiteral("3.46"));
    EXPECT_EQ(FormatReadingValue(ortPEF, 431.7L), QStringLiteral("432"));
    // This case decides the rounding rule. The number 430.5 is exact in binary, so it is a true
    // half: rounding halves to even, as printf commonly does, would give 430.
    EXPECT_EQ(FormatReadingValue(ortPEF, 430.5L), QStringLiteral("431"));
    // Trailing zeros are kept, so volumes have two decimals even when they are whole.
    EXPECT_EQ(FormatReadingValue(ortFVC, 4.0L), QStringLiteral("4.00"));
}

TEST(TelvoConstantsRace, EthnicGroups)
{
    struct Case
    {
        const char *entry;
        TPredictedRace race;
    };
    // Entries may be words, digits or single letters. Case and surrounding blanks are ignored, as
    // "k" and "  pakistani  " show. The whole entry must match: "WHITE" and "British" are both
    // known, but "WHITE BRITISH" is not. Whatever is not recognised gives orUnknown instead of an
    // exception, and some recognisable groups, such as the mixed one, are unknown as well.
    const Case cases[] = {
        {"WHITE", orWhite},
        {"0", orWhite},
        {"black caribbean", orAfroCaribbean},
        {"2", orBlackAfrican},
        {"BLACK - OTHER", orUnknown},
        {"H", orEastern},
        {"  pakistani  ", orEastern},
        {"k", orEastern},
        {"Chinese", orAsian},
        {"8", orUnknown},
        {"L", orAsian},
        {"British", orWhite},
        {"B", orWhite},
        {"ANY OTHER WHITE BACKGROUND", orWhite},
        {"WHITE & BLACK CARIBBEAN", orUnknown},
        {"G", orUnknown},
        {"M", orAfroCaribbean},
        {"N", orNorthAfrican},
        {"African", orNorthAfrican},
        {"P", orUnknown},
        {"S", orUnknown},
        {"", orUnknown},
        {"WHITE BRITISH", orUnknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EthnicGroupToPredictedRace(QString::fromLatin1(c.entry)), c.race) << c.entry;
}

TEST(TelvoConstantsMeter, LineariseMeterReading)
{
    // The three expected values lie on the curve 31.2 + 0.400892 r + 0.000859 r², with r the
    // reading. For 400 that is 31.2 + 160.3568 + 137.44 = 328.9968. The correction lowers readings
    // of 60 and 400 but raises 800, so it cannot be replaced by a fixed factor. The cast is there
    // because EXPECT_NEAR compares doubles.
    EXPECT_NEAR(static_cast<double>(LineariseMeterReading(omMiniWrightNonLinear, ortPEF, 400)), 328.9968,
                1e-12);
    EXPECT_NEAR(static_cast<double>(LineariseMeterReading(omMiniWrightNonLinear, ortPEF, 60)), 58.34592,
                1e-12);
    EXPECT_NEAR(static_cast<double>(LineariseMeterReading(omMiniWrightNonLinear, ortPEF, 800)), 901.6736,
                1e-12);
    // For these other reading types the result is 0, not the uncorrected reading, so a caller that
    // wants to keep such a value must not pass it through here.
    EXPECT_EQ(LineariseMeterReading(omMiniWrightNonLinear, ortFEV1, 400), 0);
    EXPECT_EQ(LineariseMeterReading(omMiniWrightNonLinear, ortPIF, 400), 0);
    // A reading that was not measured stays unmeasured instead of becoming 31.2.
    EXPECT_EQ(LineariseMeterReading(omMiniWrightNonLinear, ortPEF, 0), 0);
    // Other meters raise instead of returning the reading as it is, even the linear one, so the
    // caller has to check the meter type first.
    for (TelvoMeterType other : {omUnknown, omMiniWrightLinear, omOtherNonLinear, omVarious})
        EXPECT_EQ(RaisedMessage([other] { LineariseMeterReading(other, ortPEF, 400); }),
                  QStringLiteral("Cannot linearise this type of meter."));
}

TEST(TelvoConstantsPens, ShiftTypePens)
{
    struct Case
    {
        TelvoShiftType shift;
        TColor colour;
    };
    const TColor unchanged = 123456;
    // Rest is the one shift here that leaves the pen's colour alone, so its line takes whatever
    // colour the caller set before. The other five bring their own.
    const Case cases[] = {{osBlank, 32896},     {osRest, unchanged}, {osDay, 16776960},
                          {osAfternoon, 42148}, {osNight, 8421504},  {osGenericWork, 16752800}};
    for (const Case &c : cases) {
        // Style and width start out different from the expected results, which shows that both are
        // set for each shift, including rest.
        TPenValues pen{unchanged, 9, psDot, pmCopy};
        SetShiftTypePen(pen, 100, c.shift);
        EXPECT_EQ(pen.Color, c.colour) << c.shift;
        EXPECT_EQ(pen.Style, psSolid);
        EXPECT_EQ(pen.Width, 5);
    }
    struct Width
    {
        int size, thin, thick;
    };
    // Thin widths agree with whole division by 20 and a minimum of 1: 39 gives 1, 40 gives 2, 75
    // gives 3 and 100 gives 5. Zero and negative sizes still yield a visible line. The thick pen
    // stays at 4 for sizes up to 40, then reaches 5 at 75 and 6 at 100.
    const Width widths[] = {{30, 1, 4}, {100, 5, 6}, {0, 1, 4}, {-40, 1, 4},
                            {39, 1, 4}, {40, 2, 4},  {75, 3, 5}};
    for (const Width &w : widths) {
        TPenValues thin, thick;
        SetShiftTypePen(thin, w.size, osDay);
        SetShiftTypePenThick(thick, w.size, osDay);
        EXPECT_EQ(thin.Width, w.thin) << w.size;
        EXPECT_EQ(thick.Width, w.thick) << w.size;
    }
}

TEST(TelvoConstantsPens, AggregatePensAndShading)
{
    struct Case
    {
        TAggregateType aggregate;
        TPenStyle style;
        TColor colour;
    };
    // The minimum and both lower limits share one dotted pen, and the maximum and both upper
    // limits share another that differs in colour alone. The mean is the single solid line.
    const Case cases[] = {{atMin, psDot, 255},           {atL95CISDN, psDot, 255},
                          {atL95CISEMN, psDot, 255},     {atMean, psSolid, 0},
                          {atMax, psDot, 16711680},      {atU95CISDN, psDot, 16711680},
                          {atU95CISEMN, psDot, 16711680}};
    for (const Case &c : cases) {
        // Colour and width start at values no aggregate uses, so an assignment that is left out
        // shows up.
        TPenValues pen{777, 8, psSolid, pmCopy};
        SetAggregatePen(c.aggregate, pen);
        EXPECT_EQ(pen.Style, c.style) << c.aggregate;
        EXPECT_EQ(pen.Color, c.colour) << c.aggregate;
        EXPECT_EQ(pen.Width, 1) << c.aggregate;
    }
    // Aggregates without a pen of their own leave it entirely untouched, so it keeps what the
    // previous drawing step set. Callers must not expect a reset.
    for (TAggregateType other : {atMode, atCount, atTotal, atSD}) {
        TPenValues pen{777, 8, psDot, pmCopy};
        SetAggregatePen(other, pen);
        EXPECT_EQ(pen.Color, 777);
        EXPECT_EQ(pen.Width, 8);
        EXPECT_EQ(pen.Style, psDot);
    }

    TBrushValues brush{1, bsClear};
    // Sets the colour alone. The style stays bsClear here, so a caller that wants a filled area
    // must choose the style itself or use SetShadingBrush, which also makes it solid.
    SetShadingBrushColour(brush);
    EXPECT_EQ(brush.Color, 14474460);
    EXPECT_EQ(brush.Style, bsClear);
    // Restored so that the second call has to set both members itself instead of inheriting the
    // colour from the first.
    brush = TBrushValues{1, bsClear};
    SetShadingBrush(brush);
    EXPECT_EQ(brush.Color, 14474460);
    EXPECT_EQ(brush.Style, bsSolid);
}

TEST(TelvoConstants, OtherConstants)
{
    // An unknown date is a real date far in the future, not zero, so it compares as later than
    // ordinary dates. Code that looks for the latest date has to leave it out first.
    EXPECT_EQ(UnknownDate, EncodeDate(3000, 1, 1));
    EXPECT_EQ(WakingReadingWindow, EncodeTime(1, 30, 0, 0));
    EXPECT_EQ(UnknownExposure, QStringLiteral("Unknown Exposure"));
}
