/*
 * Turns the enumerated values of the domain into display texts, older-format codes and drawing
 * settings, and many of them back again. Fixed tables hold the texts and codes, and a value or
 * code is the position in its table, so the order of entries carries meaning. Lookups by position
 * go through range-checked helpers that throw ERangeError. Texts are searched for in the same
 * tables, and unknown ones mostly throw the general Exception. The other functions map ethnic
 * groups, correct meter readings and fill in the caller's brush or pen; none of them keeps
 * changing state between calls.
 */
#include "foundation/telvoconstants.h"

#include <algorithm>
#include <array>

namespace {

// The size is part of the type. One entry too many does not compile, but one too few is accepted
// and leaves an empty text or a 0 at the end, so count the entries whenever a size changes.
template <typename T, size_t N> using Table = std::array<T, N>;

// The single place where range errors are thrown, so they share one message. As it does not
// return, the code after a check runs only with a good index.
[[noreturn]] void RaiseRange()
{
    throw ERangeError(QStringLiteral("Range check error"));
}

// The entry of a value, or ERangeError when the value lies beyond the table.
template <typename T, size_t N> const T &Entry(const Table<T, N> &table, int index)
{
    // The sign is tested before the cast, as a negative int would turn into a huge unsigned
    // number. With N = 3 the indexes 0 to 2 pass, while -1 and 3 throw.
    if (index < 0 || static_cast<size_t>(index) >= N)
        RaiseRange();
    return table[static_cast<size_t>(index)];
}

// The first value whose text equals the text exactly; none raises the general exception.
template <typename E, size_t N>
E ValueOfText(const Table<QString, N> &texts, const QString &text, const QString &message)
{
    // The position found is cast straight to the enumeration, so the texts must stand in value
    // order. Case and spaces count in the comparison.
    for (size_t i = 0; i < N; ++i)
        if (texts[i] == text)
            return static_cast<E>(i);
    throw Exception(message + text);
}

// The last text is the "Various" one, left out unless asked for.
template <size_t N>
void FillStrings(QStringList &strings, const Table<QString, N> &texts, bool includeVarious)
{
    strings.clear();
    // With N = 5 and includeVarious false, the entries 0 to 3 are added and entry 4 is skipped.
    // Since only the last one can be missing, a row number in strings still equals the value.
    for (size_t i = 0; i < N; ++i)
        if (i + 1 < N || includeVarious)
            strings.append(texts[i]);
}

// Like the other text tables, a function-local static: it is built on the first call and then
// kept, so the references that Entry returns into it stay valid.
const Table<QString, 3> &UIModeTexts()
{
    static const Table<QString, 3> texts = {QStringLiteral("Basic Mode"), QStringLiteral("Advanced Mode"),
                                            QStringLiteral("Research Mode")};
    return texts;
}

// A text's position is its TelvoMeterType value and also the index into MeterTypeCodes, so an
// insertion here needs the same change in both. StringToMeterType reads these very texts, so text
// stored in an old wording is no longer found once an entry is reworded.
const Table<QString, 12> &MeterTypeTexts()
{
    static const Table<QString, 12> texts = {QStringLiteral("Unknown"),
                                             QStringLiteral("Mini-Wright Linear"),
                                             QStringLiteral("Mini-Wright Non Linear"),
                                             QStringLiteral("EasyOne"),
                                             QStringLiteral("Ferraris Piko-1"),
                                             QStringLiteral("Vitalograph Diary"),
                                             QStringLiteral("MicroMedical Spida 5"),
                                             QStringLiteral("Mini-Wright Digital"),
                                             QStringLiteral("Asma1"),
                                             QStringLiteral("Other Non Linear"),
                                             QStringLiteral("Other Linear"),
                                             QStringLiteral("Various")};
    return texts;
}

// The positions 0 to 3 also serve unchanged as older-format codes, so reordering the entries would
// change the meaning of codes already written.
const Table<QString, 4> &ReadingCommentStatusTexts()
{
    static const Table<QString, 4> texts = {QStringLiteral("Unchecked"), QStringLiteral("Checked and Good"),
                                            QStringLiteral("Checked and Suspect"),
                                            QStringLiteral("Checked and Bad")};
    return texts;
}

// Runs parallel to ReadingCommentStatusTexts. Each entry lacks a subject and a full stop, so the
// caller has to supply them; no function here reads these sentences back.
const Table<QString, 4> &ReadingCommentStatusSentences()
{
    static const Table<QString, 4> texts = {QStringLiteral("has not been checked"),
                                            QStringLiteral("has been checked and is valid"),
                                            QStringLiteral("has been checked and is suspect"),
                                            QStringLiteral("has been checked and is not valid")};
    return texts;
}

// These positions are older-format codes as well, so their order is fixed by the data and not just
// by the enumeration.
const Table<QString, 6> &ConfoundingFactorTexts()
{
    static const Table<QString, 6> texts = {
        QStringLiteral("Not Checked"),          QStringLiteral("None"),    QStringLiteral("Probably None"),
        QStringLiteral("Present and excluded"), QStringLiteral("Present"), QStringLiteral("Various")};
    return texts;
}

const Table<QString, 6> &PosGSReasonTexts()
{
    // The long reasons are one entry each: literals side by side within one QStringLiteral are
    // joined, so the space at the end of a part is needed.
    static const Table<QString, 6> texts = {
        QStringLiteral("Not a positive gold standard"),
        QStringLiteral("Positive Bronchial Challenge"),
        QStringLiteral(
            "A clear history of asthmatic symptoms related to work exposure which improved away from "
            "work plus specific IgE to a relevant occupational allergen"),
        QStringLiteral(
            "A clear history of asthmatic symptoms related to work exposure which improved away from "
            "work plus a fourfold increase in specific bronchial responsiveness between periods at "
            "and away from work"),
        QStringLiteral("Positive Gold Standard but reason unknown"),
        QStringLiteral("Various")};
    return texts;
}

const Table<QString, 8> &NegGSReasonTexts()
{
    static const Table<QString, 8> texts = {
        QStringLiteral("Not a negative gold standard"),
        QStringLiteral("Records in patients with occupational asthma relocated away from exposure to the "
                       "causative agent"),
        QStringLiteral("Asymptomatic workers"),
        QStringLiteral("Not at work"),
        QStringLiteral("Negative bronchial challenge and follow up"),
        QStringLiteral("Records in patients with controlled exposure (such as wearing an air fed helmet)"),
        QStringLiteral("Negative gold standard but reason unknown"),
        QStringLiteral("Various")};
    return texts;
}

// Runs parallel to InstructionTypeLongTexts. StringToInstructionType walks both tables with one
// index, so a new type needs an entry at the same position in each.
const Table<QString, 8> &InstructionTypeTexts()
{
    static const Table<QString, 8> texts = {QStringLiteral("Unknown"),
                                            QStringLiteral("Instructed by post"),
                                            QStringLiteral("Instructed by Telvo scientist"),
                                            QStringLiteral("Instructed by a Occupational Asthma Specialist"),
                                            QStringLiteral("Instructed by nurse"),
                                            QStringLiteral("Instructed on a previous occasion"),
                                            QStringLiteral("Instructed by other"),
                                            QStringLiteral("Various")};
    return texts;
}

const Table<QString, 8> &InstructionTypeLongTexts()
{
    // The seventh has no full stop, as the files written so far hold it.
    static const Table<QString, 8> texts = {
        QStringLiteral("Unknown."),
        QStringLiteral("Patient instructed by post."),
        QStringLiteral("Patient instructed by Telvo scientist."),
        QStringLiteral("Patient instructed by Occupational Asthma specialist."),
        QStringLiteral("Patient instructed by nurse."),
        QStringLiteral("Patient instructed on a previous occasion."),
        QStringLiteral("Patient instructed by other"),
        QStringLiteral("Various")};
    return texts;
}

const Table<QString, 6> &ChallengeResultTexts()
{
    static const Table<QString, 6> texts = {QStringLiteral("Not done"), QStringLiteral("Negative"),
                                            QStringLiteral("Early"),    QStringLiteral("Late"),
                                            QStringLiteral("Dual"),     QStringLiteral("Positive")};
    return texts;
}

const Table<QString, 5> &SmokingTexts()
{
    static const Table<QString, 5> texts = {QStringLiteral("Unknown"), QStringLiteral("Current Smoker"),
                                            QStringLiteral("Ex-Smoker"), QStringLiteral("Never Smoked"),
                                            QStringLiteral("Various")};
    return texts;
}

const Table<QString, 10> &PredictedRaceTexts()
{
    static const Table<QString, 10> texts = {
        QStringLiteral("Unknown"),        QStringLiteral("Caucasian"),     QStringLiteral("Asian"),
        QStringLiteral("North African"),  QStringLiteral("Black African"), QStringLiteral("Eastern"),
        QStringLiteral("Afro Caribbean"), QStringLiteral("Hispanic"),      QStringLiteral("Other"),
        QStringLiteral("Various")};
    return texts;
}

const Table<QString, 7> &ExpertScoreTexts()
{
    static const Table<QString, 7> texts = {
        QStringLiteral("Inadequate / Too difficult to score"),
        QStringLiteral("No evidence of occupational asthma on this record"),
        QStringLiteral("Occupational asthma unlikely but may need more investigation"),
        QStringLiteral("50 Percent chance of occupational asthma"),
        QStringLiteral("Probable occupational asthma"),
        QStringLiteral("Definite occupational asthma"),
        QStringLiteral("No score entered")};
    return texts;
}

// Differs from ExpertScoreTexts only at positions 1 and 2. The two must stay parallel, because
// StringToExpertScore takes either wording for the same value.
const Table<QString, 7> &ExpertScoreEarlierTexts()
{
    static const Table<QString, 7> texts = {
        QStringLiteral("Inadequate / Too difficult to score"),
        QStringLiteral("Occupational asthma unlikely"),
        QStringLiteral("Occupational asthma not definite but record inadequate to exclude it"),
        QStringLiteral("50 Percent chance of occupational asthma"),
        QStringLiteral("Probable occupational asthma"),
        QStringLiteral("Definite occupational asthma"),
        QStringLiteral("No score entered")};
    return texts;
}

const Table<QString, 6> &ShiftTypeTexts()
{
    static const Table<QString, 6> texts = {QStringLiteral("No Data"), QStringLiteral("Rest"),
                                            QStringLiteral("Day"),     QStringLiteral("Afternoon"),
                                            QStringLiteral("Night"),   QStringLiteral("Work")};
    return texts;
}

const Table<QString, 6> &ShiftTypeDescriptions()
{
    static const Table<QString, 6> texts = {
        QStringLiteral("Patient recorded no data"),     QStringLiteral("Patient rested"),
        QStringLiteral("Patient worked a day shift"),   QStringLiteral("Patient worked an afternoon shift"),
        QStringLiteral("Patient worked a night shift"), QStringLiteral("Patient worked")};
    return texts;
}

// Shifted by one against the complex index: entry 0 belongs to index -1, and entries 1 and 2
// belong to the indexes 0 and 1. ComplexIndexToString adds the one.
const Table<QString, 3> &ComplexIndexTexts()
{
    static const Table<QString, 3> texts = {QStringLiteral("Day excluded"), QStringLiteral("Rest-Work-Rest"),
                                            QStringLiteral("Work-Rest-Work")};
    return texts;
}

// Row order must match TDFReadingType, since ReadingTypeInfo indexes by type and
// LowerCaseStringToReadingType casts a row number back to a type.
const Table<TReadingTypeInfo, ReadingTypeCount> &ReadingTypeTable()
{
    // The flow types share everything but their names and titles, as do the volume types.
    const auto flow = [](const char *name, const char *title, TDFReadingEntryType entry) {
        // Kept in a variable because it is used twice: PEF gives the name "PEF" and the label "PEF
        // (L/Min)".
        const QString n = QString::fromLatin1(name);
        // The values are positional, so they must follow the field order of TReadingTypeInfo. The
        // entry type is a parameter because PEF passes retInteger and the other flows retFloat,
        // though all of them are formatted with 0 decimals.
        return TReadingTypeInfo{n,
                                QString::fromLatin1(title),
                                n + QStringLiteral(" (L/Min)"),
                                QStringLiteral("l/min"),
                                QStringLiteral("%-.0f"),
                                0,
                                entry,
                                true,
                                20.0L,
                                1,
                                QStringLiteral("Ones Frequency"),
                                QStringLiteral("Tens Frequency")};
    };
    // The major unit is a parameter because FEV1 takes 0.1 and the other volumes take 0.2.
    const auto volume = [](const char *name, const char *title, long double majorUnit) {
        const QString n = QString::fromLatin1(name);
        return TReadingTypeInfo{n,
                                QString::fromLatin1(title),
                                n + QStringLiteral(" (L)"),
                                QStringLiteral("l"),
                                QStringLiteral("%-1.2f"),
                                2,
                                retFloat,
                                false,
                                majorUnit,
                                100,
                                QStringLiteral("Hundredths Frequency"),
                                QStringLiteral("Tenths Frequency")};
    };
    static const Table<TReadingTypeInfo, ReadingTypeCount> table = {
        flow("PEF", "Peak Expiratory Flow (PEF) Litres / Minute", retInteger),
        volume("FEV1", "Forced Expiratory Volume First Second (FEV1) Litres", 0.1L),
        volume("FEV3", "Forced Expiratory Volume First Three Seconds (FEV3) Litres", 0.2L),
        volume("FEV6", "Forced Expiratory Volume First Six Seconds (FEV6) Litres", 0.2L),
        volume("FVC", "Forced Vital Capacity (FVC) Litres", 0.2L),
        flow("FEF25", "Forced Expiratory Flow at 25% (FEF25) Litres / Minute", retFloat),
        flow("FEF50", "Forced Expiratory Flow at 50% (FEF50) Litres / Minute", retFloat),
        flow("FEF75", "Forced Expiratory Flow at 75% (FEF75) Litres / Minute", retFloat),
        flow("FEF2575", "Forced Expiratory Flow 25% - 75% (FEF2575) Litres / Minute", retFloat),
        flow("PIF", "Peak Inspiratory Flow (PIF) Litres / Minute", retFloat)};
    return table;
}

// Older-format codes: each ...Codes table is in value order, each ...ByCode table in code order.
constexpr Table<int, 12> MeterTypeCodes = {3, 7, 0, 4, 5, 6, 9, 10, 11, 1, 2, 8};
// The inverse of MeterTypeCodes. Mini-Wright Non Linear is value 2, MeterTypeCodes[2] is 0, and
// entry 0 here leads back to it. Change the two tables together, or a written code reads back as
// another meter.
constexpr Table<TelvoMeterType, 12> MeterTypesByCode = {
    omMiniWrightNonLinear, omOtherNonLinear,   omOtherLinear, omUnknown, omEasyOne,           omPiko1,
    omVitalographDiary,    omMiniWrightLinear, omVarious,     omSpida5,  omMiniWrightDigital, omAsma1};
// Codes and values part ways in the middle: the 50 percent score is value 3 but code 5, probable
// is value 4 but code 3, and definite is value 5 but code 4.
constexpr Table<int, 7> ExpertScoreCodes = {0, 1, 2, 5, 3, 4, 6};
constexpr Table<TExpertScore, 7> ExpertScoresByCode = {esInadequate, esNo,   esPossible, esProbable,
                                                       esYes,        es5050, esNone};
// oeCustom has no code.
constexpr Table<int, 9> EventTypeCodes = {-1, 1, 0, 3, 2, 4, 5, 6, 7};
// Codes 0 to 7 are the inverse of EventTypeCodes. Code 8 is read as oeNothing, while
// EventTypeCodes holds no 8.
constexpr Table<TelvoEventType, 9> EventTypesByCode = {
    oeStartWork,          oeWakeUp,        oeGoToBed, oeEndWork, oeMedication, oeReading,
    oeInterpretedReading, oeDiscontinuity, oeNothing};

// Ranks the scores from inadequate at 1 to definite at 6. "No score entered" comes last among the
// values but gets rank 0, below all the others.
constexpr Table<int, 7> ExpertScoreRanks = {1, 2, 3, 4, 5, 6, 0};
// Rest, day, afternoon and night give 0 to 3, each one less than its value; no data, value 0,
// moves to 4, and work keeps 5.
constexpr Table<int, 6> ShiftTypeTestScriptCodes = {4, 0, 1, 2, 3, 5};

// A code that is the ordinal itself, checked against the number of values.
template <typename E, size_t N> E OrdinalCode(int code)
{
    // The check has to come first, because the cast alone would let an int with no matching value
    // through. With N = 4, code 3 gives the last value and code 4 throws.
    if (code < 0 || static_cast<size_t>(code) >= N)
        RaiseRange();
    return static_cast<E>(code);
}

// The counterpart of OrdinalCode. The enumeration converts to int in the call and comes back
// unchanged, so the check is the whole purpose: a value outside the range throws instead of being
// written out as a code.
template <size_t N> int CheckedOrdinal(int ordinal)
{
    if (ordinal < 0 || static_cast<size_t>(ordinal) >= N)
        RaiseRange();
    return ordinal;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Reading types.

const TReadingTypeInfo &ReadingTypeInfo(TDFReadingType type)
{
    // The reference leads into the static table, so it stays valid after the call.
    return Entry(ReadingTypeTable(), type);
}

// The number of decimals follows from the type, 0 for flows and 2 for volumes, so callers need not
// know the unit of a reading.
QString FormatReadingValue(TDFReadingType type, long double value)
{
    return FormatFixed(value, ReadingTypeInfo(type).Decimals);
}

// Replaces what strings held with the short names in type order: row 0 is PEF and row 1 is FEV1.
// No row is left out, as this table has no "Various" entry.
void ReadingTypesToStrings(QStringList &strings)
{
    strings.clear();
    for (const TReadingTypeInfo &info : ReadingTypeTable())
        strings.append(info.Name);
}

// Only the names from the table are put in lower case, so the text must already be: "fev1" gives
// row 1, while "FEV1" throws.
TDFReadingType LowerCaseStringToReadingType(const QString &text)
{
    const auto &table = ReadingTypeTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].Name.toLower() == text)
            return static_cast<TDFReadingType>(i);
    throw Exception(QStringLiteral("Invalid type in LowerCaseStringToReadingType: ") + text);
}

// ---------------------------------------------------------------------------------------------
// Values and texts.

QString UIModeToString(TTelvoUIMode mode)
{
    return Entry(UIModeTexts(), mode);
}

// "Basic Mode" gives value 0, but "basic mode" throws, with the rejected text at the end of the
// message.
TTelvoUIMode StringToUIMode(const QString &text)
{
    return ValueOfText<TTelvoUIMode>(UIModeTexts(), text,
                                     QStringLiteral("Cannot convert to an Telvo User Interface Mode: "));
}

// Without includeVarious the rows run from 0, "Unknown", to 10, "Other Linear"; with it "Various"
// follows as row 11.
void MeterTypesToStrings(QStringList &strings, bool includeVarious)
{
    FillStrings(strings, MeterTypeTexts(), includeVarious);
}

QString MeterTypeToString(TelvoMeterType type)
{
    return Entry(MeterTypeTexts(), type);
}

TelvoMeterType StringToMeterType(const QString &text)
{
    return ValueOfText<TelvoMeterType>(MeterTypeTexts(), text,
                                       QStringLiteral("Cannot convert to an Telvo Meter type: "));
}

void ConfoundingFactorsToStrings(QStringList &strings, bool includeVarious)
{
    FillStrings(strings, ConfoundingFactorTexts(), includeVarious);
}

QString ConfoundingFactorToString(TConfoundingfactors factor)
{
    return Entry(ConfoundingFactorTexts(), factor);
}

TConfoundingfactors StringToConfoundingFactor(const QString &text)
{
    return ValueOfText<TConfoundingfactors>(ConfoundingFactorTexts(), text,
                                            QStringLiteral("Cannot convert to a Confounding Factor: "));
}

void PosGSReasonsToStrings(QStringList &strings, bool includeVarious)
{
    FillStrings(strings, PosGSReasonTexts(), includeVarious);
}

QString PosGSReasonToString(TPosGSReason reason)
{
    return Entry(PosGSReasonTexts(), reason);
}

TPosGSReason StringToPosGSReason(const QString &text)
{
    return ValueOfText<TPosGSReason>(PosGSReasonTexts(), text,
                                     QStringLiteral("Cannot convert to a Positive Gold Standard Reason: "));
}

void NegGSReasonsToStrings(QStringList &strings, bool includeVarious)
{
    FillStrings(strings, NegGSReasonTexts(), includeVarious);
}

QString NegGSReasonToString(TNegGSReason reason)
{
    return Entry(NegGSReasonTexts(), reason);
}

TNegGSReason StringToNegGSReason(const QString &text)
{
    return ValueOfText<TNegGSReason>(NegGSReasonTexts(), text,
                                     QStringLiteral("Cannot convert to a negative Gold Standard Reason: "));
}

void InstructionTypesToStrings(QStringList &strings, bool includeVarious)
{
    FillStrings(strings, InstructionTypeTexts(), includeVarious);
}

QString InstructionTypeToString(TInstructionType type)
{
    return Entry(InstructionTypeTexts(), type);
}

// Texts from here and from InstructionTypeToString both read back to the same value through
// StringToInstructionType.
QString InstructionTypeToLongString(TInstructionType type)
{
    return Entry(InstructionTypeLongTexts(), type);
}

TInstructionType StringToInstructionType(const QString &text)
{
    // Trimming serves only this test, where blank text counts as unknown. The search below uses
    // the text as given, so a known text with a space in front still throws.
    if (text.trimmed().isEmpty())
        return itUnknown;
    const auto &shortTexts = InstructionTypeTexts();
    const auto &longTexts = InstructionTypeLongTexts();
    // One index serves both tables, so either form leads to the same value. "Patient instructed by
    // other" gives 6, but the same text with a full stop matches neither table and throws.
    for (size_t i = 0; i < shortTexts.size(); ++i)
        if (shortTexts[i] == text || longTexts[i] == text)
            return static_cast<TInstructionType>(i);
    throw Exception(QStringLiteral("Cannot convert to an Instruction Type: ") + text);
}

QString ReadingCommentStatusToString(TDFReadingCommentStatus status)
{
    return Entry(ReadingCommentStatusTexts(), status);
}

QString ReadingCommentStatusToSentence(TDFReadingCommentStatus status)
{
    return Entry(ReadingCommentStatusSentences(), status);
}

// Reads only the short texts, such as "Checked and Good"; the sentences from
// ReadingCommentStatusToSentence throw.
TDFReadingCommentStatus StringToReadingCommentStatus(const QString &text)
{
    return ValueOfText<TDFReadingCommentStatus>(ReadingCommentStatusTexts(), text,
                                                QStringLiteral("Cannot convert to a Reading Status: "));
}

void ChallengeResultsToStrings(QStringList &strings)
{
    // The last result is a real one, not a mixture: always listed.
    FillStrings(strings, ChallengeResultTexts(), true);
}

QString ChallengeResultToString(TelvoChallengeResult result)
{
    return Entry(ChallengeResultTexts(), result);
}

TelvoChallengeResult StringToChallengeResult(const QString &text)
{
    return ValueOfText<TelvoChallengeResult>(ChallengeResultTexts(), text,
                                             QStringLiteral("Cannot convert to a Challenge Result: "));
}

void SmokingsToStrings(QStringList &strings, bool includeVarious)
{
    FillStrings(strings, SmokingTexts(), includeVarious);
}

QString SmokingToString(TelvoSmoking smoking)
{
    return Entry(SmokingTexts(), smoking);
}

TelvoSmoking StringToSmoking(const QString &text)
{
    return ValueOfText<TelvoSmoking>(SmokingTexts(), text,
                                     QStringLiteral("Cannot convert to a Smoking Type: "));
}

void PredictedRacesToStrings(QStringList &strings, bool includeVarious)
{
    FillStrings(strings, PredictedRaceTexts(), includeVarious);
}

QString PredictedRaceToString(TPredictedRace race)
{
    return Entry(PredictedRaceTexts(), race);
}

TPredictedRace StringToPredictedRace(const QString &text)
{
    return ValueOfText<TPredictedRace>(PredictedRaceTexts(), text,
                                       QStringLiteral("Cannot convert to an Telvo Race type: "));
}

QString ExpertScoreToString(TExpertScore score)
{
    return Entry(ExpertScoreTexts(), score);
}

// Gives the earlier wording of the same value, so value 1 becomes "Occupational asthma unlikely".
// StringToExpertScore reads it back to value 1.
QString ExpertScoreToEarlierString(TExpertScore score)
{
    return Entry(ExpertScoreEarlierTexts(), score);
}

// Reads both wordings in any case. Unlike the readers built on ValueOfText it does not throw:
// unknown or empty text gives esNone, which a caller cannot tell from a stored "No score entered".
TExpertScore StringToExpertScore(const QString &text)
{
    const QString lower = text.toLower();
    const auto &current = ExpertScoreTexts();
    const auto &earlier = ExpertScoreEarlierTexts();
    // Whole texts must be compared, not beginnings: "Occupational asthma unlikely" is the earlier
    // text of value 1, but the current text of value 2 starts with the same words.
    for (size_t i = 0; i < current.size(); ++i)
        if (current[i].toLower() == lower || earlier[i].toLower() == lower)
            return static_cast<TExpertScore>(i);
    return esNone;
}

// Compare scores by this rank and not by their values, in which esNone would stand above a
// definite score.
int ExpertScorePositivity(TExpertScore score)
{
    return Entry(ExpertScoreRanks, score);
}

QString ShiftTypeToString(TelvoShiftType shift)
{
    return Entry(ShiftTypeTexts(), shift);
}

QString ShiftTypeToDescription(TelvoShiftType shift)
{
    return Entry(ShiftTypeDescriptions(), shift);
}

int ShiftTypeToTestScriptCode(TelvoShiftType shift)
{
    return Entry(ShiftTypeTestScriptCodes, shift);
}

QString ComplexTypeToString(TelvoComplexType type)
{
    // The complex types are the indexes 0 and 1 of the complex texts.
    if (type != ocRWR && type != ocWRW)
        RaiseRange();
    // The check above is needed because ComplexIndexToString also takes -1: without it a type
    // holding -1 would come out as "Day excluded" instead of throwing.
    return ComplexIndexToString(type);
}

// Takes -1 to 1. Index -1 reads entry 0, "Day excluded", and index 1 reads entry 2,
// "Work-Rest-Work"; index 2 would need entry 3 and throws.
QString ComplexIndexToString(int index)
{
    return Entry(ComplexIndexTexts(), index + 1);
}

// ---------------------------------------------------------------------------------------------
// Older-format codes.

int MeterTypeToTDFCode(TelvoMeterType type)
{
    // The value itself must not be written in place of the code: "Unknown" is value 0 but code 3,
    // and code 0 stands for the non-linear Mini-Wright.
    return Entry(MeterTypeCodes, type);
}

TelvoMeterType TDFCodeToMeterType(int code)
{
    // A code outside 0 to 11 throws; it does not fall back to the unknown meter.
    return Entry(MeterTypesByCode, code);
}

int ExpertScoreToTDFCode(TExpertScore score)
{
    return Entry(ExpertScoreCodes, score);
}

TExpertScore TDFCodeToExpertScore(int code)
{
    return Entry(ExpertScoresByCode, code);
}

int EventTypeToTDFCode(TelvoEventType type)
{
    // oeCustom gives -1 and not an error, so the caller has to handle that result. Passing it on
    // to TDFCodeToEventType would throw.
    return Entry(EventTypeCodes, type);
}

TelvoEventType TDFCodeToEventType(int code)
{
    return Entry(EventTypesByCode, code);
}

// For the reading status, the confounding factors and the gold standard reasons the code is the
// value itself. The 4 is the number of entries in ReadingCommentStatusTexts and has to change
// along with that table.
int ReadingCommentStatusToTDFCode(TDFReadingCommentStatus status)
{
    return CheckedOrdinal<4>(status);
}

TDFReadingCommentStatus TDFCodeToReadingCommentStatus(int code)
{
    // Uses the same count as ReadingCommentStatusToTDFCode. If the two differed, a status could be
    // written that cannot be read back.
    return OrdinalCode<TDFReadingCommentStatus, 4>(code);
}

int ConfoundingFactorToTDFCode(TConfoundingfactors factor)
{
    // Six matches ConfoundingFactorTexts, so the last value, "Various" at 5, can be written too.
    return CheckedOrdinal<6>(factor);
}

TConfoundingfactors TDFCodeToConfoundingFactor(int code)
{
    return OrdinalCode<TConfoundingfactors, 6>(code);
}

int PosGSReasonToTDFCode(TPosGSReason reason)
{
    return CheckedOrdinal<6>(reason);
}

TPosGSReason TDFCodeToPosGSReason(int code)
{
    return OrdinalCode<TPosGSReason, 6>(code);
}

int NegGSReasonToTDFCode(TNegGSReason reason)
{
    // There are eight negative reasons against six positive ones, so the counts of the two pairs
    // of functions must not be mixed up: a 6 here would reject the values 6 and 7.
    return CheckedOrdinal<8>(reason);
}

TNegGSReason TDFCodeToNegGSReason(int code)
{
    return OrdinalCode<TNegGSReason, 8>(code);
}

// The code is the row in ReadingTypeTable, so code 0 is PEF. Adding a type in the middle of the
// enumeration would change the meaning of the codes after it.
TDFReadingType TDFCodeToReadingType(int code)
{
    return OrdinalCode<TDFReadingType, ReadingTypeCount>(code);
}

// ---------------------------------------------------------------------------------------------
// Races and meters.

TPredictedRace EthnicGroupToPredictedRace(const QString &text)
{
    // One row joins the name and the one or two codes that lead to the same race. Slots left open
    // in the initialiser are null pointers.
    struct Row
    {
        const char *entries[3];
        TPredictedRace race;
    };
    // Codes and names of the ethnic-group lists of patient records. "AFRICAN" maps to North
    // African on purpose: black Africans have their own entry.
    static constexpr Row rows[] = {{{"WHITE", "0"}, orWhite},
                                   {{"BLACK CARIBBEAN", "1"}, orAfroCaribbean},
                                   {{"BLACK AFRICAN", "2"}, orBlackAfrican},
                                   {{"INDIAN", "4", "H"}, orEastern},
                                   {{"PAKISTANI", "5", "J"}, orEastern},
                                   {{"BANGLADESHI", "6", "K"}, orEastern},
                                   {{"CHINESE", "7", "R"}, orAsian},
                                   {{"ANY OTHER ASIAN BACKGROUND", "L"}, orAsian},
                                   {{"BRITISH", "A"}, orWhite},
                                   {{"IRISH", "B"}, orWhite},
                                   {{"ANY OTHER WHITE BACKGROUND", "C"}, orWhite},
                                   {{"CARIBBEAN", "M"}, orAfroCaribbean},
                                   {{"AFRICAN", "N"}, orNorthAfrican}};
    // Case and outer spaces are dropped, so " h " becomes "H" and gives orEastern. The entries in
    // the table must be in upper case, or they would never match.
    const QString entry = text.toUpper().trimmed();
    // Whole entries are compared, so "BLACK AFRICAN" does not end up in the "AFRICAN" row, and as
    // no entry occurs twice the row order does not matter. The test for a null candidate is needed
    // for blank text, which would otherwise equal the open third slot of the first row and come
    // back as orWhite.
    for (const Row &row : rows)
        for (const char *candidate : row.entries)
            if (candidate && entry == QLatin1String(candidate))
                return row.race;
    // Mixed backgrounds, "other" groups and anything unknown.
    return orUnknown;
}

long double LineariseMeterReading(TelvoMeterType meterType, TDFReadingType readingType, long double reading)
{
    // The meter is tested before the reading, so another meter throws even when the reading is 0.
    // Callers must check the type first.
    if (meterType != omMiniWrightNonLinear)
        throw Exception(QStringLiteral("Cannot linearise this type of meter."));
    // 0 means not measured: correcting it would make up a reading of 31.2.
    if (readingType != ortPEF || reading == 0)
        return 0;
    // A reading of 400 gives 137.44 + 160.36 + 31.2, about 329, and one of 600 gives about 581.
    // The result is not rounded.
    return 8.59e-4L * reading * reading + 0.400892L * reading + 31.2L;
}

// ---------------------------------------------------------------------------------------------
// Drawing presets.

void SetShadingBrush(TBrushValues &brush)
{
    brush.Color = ShadingColour;
    // A brush that had a pattern now fills solidly. SetShadingBrushColour leaves the style as the
    // caller set it.
    brush.Style = bsSolid;
}

void SetShadingBrushColour(TBrushValues &brush)
{
    brush.Color = ShadingColour;
}

void SetShiftTypePen(TPenValues &pen, int size, TelvoShiftType shift)
{
    // Integer division drops the fraction: size 100 gives width 5, while size 19 gives 0, which is
    // raised to 1 so that the width stays positive.
    pen.Width = std::max(size / 20, 1);
    pen.Style = psSolid;
    pen.Mode = pmCopy;
    // There is no default case, so a value not listed keeps the caller's colour, just as a rest
    // does. Set pen.Color before the call, or such a shift is drawn in whatever colour the pen had
    // last.
    switch (shift) {
    case osBlank:
        pen.Color = 32896;
        break;
    case osRest:
        break; // a rest keeps the caller's colour
    case osDay:
        pen.Color = 16776960;
        break;
    case osAfternoon:
        pen.Color = 42148;
        break;
    case osNight:
        pen.Color = 8421504;
        break;
    case osGenericWork:
        pen.Color = 16752800;
        break;
    }
}

void SetShiftTypePenThick(TPenValues &pen, int size, TelvoShiftType shift)
{
    // This call must come first, because it sets a width of its own that the next line replaces.
    SetShiftTypePen(pen, size, shift);
    // Size 100 gives 6 in place of 5. The minimum of 4 holds for sizes below 75: size 30 gives 4,
    // where the normal pen has 1.
    pen.Width = std::max(size / 15, 4);
}

void SetAggregatePen(TAggregateType aggregate, TPenValues &pen)
{
    constexpr TColor red = 255;
    // This is 255 * 65536: blue sits in the third byte and red in the lowest. A value written in
    // the order red, green, blue would swap the two.
    constexpr TColor blue = 16711680;
    // atMin and the two atL95 values share the dotted red pen, atMax and the two atU95 values the
    // dotted blue one, so both ends of a range differ in colour and the mean between them is
    // solid.
    switch (aggregate) {
    case atMin:
    case atL95CISDN:
    case atL95CISEMN:
        pen.Style = psDot;
        pen.Color = red;
        break;
    case atMean:
        pen.Style = psSolid;
        pen.Color = 0;
        break;
    case atMax:
    case atU95CISDN:
    case atU95CISEMN:
        pen.Style = psDot;
        pen.Color = blue;
        break;
    default:
        // Any other aggregate leaves the pen wholly unchanged, width included, so the caller's
        // earlier settings apply.
        return;
    }
    // Reached only for the aggregates listed above. The pen's mode is not set here, unlike in
    // SetShiftTypePen, so it stays as the caller left it.
    pen.Width = 1;
}
