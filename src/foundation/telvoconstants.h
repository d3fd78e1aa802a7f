#pragma once
// The enumerations the whole system speaks in, the texts that name their values on screen, in
// reports and in files, the codes under which the older text record format stores them, the
// per-reading-type table, and the conversions between them. Constant data and small pure functions.

#include "foundation/aggregatetype.h"
#include "foundation/sysutils.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Enumerations. The last value called "Various" stands for a mixture when many records are
// summarised together.

enum TTelvoUIMode
{
    uimBasic,
    uimAdvanced,
    uimResearch
};

enum TDFReadingType
{
    ortPEF,
    ortFEV1,
    ortFEV3,
    ortFEV6,
    ortFVC,
    ortFEF25,
    ortFEF50,
    ortFEF75,
    ortFEF2575,
    ortPIF
};
constexpr int ReadingTypeCount = 10;
// Every reading type, in the order of the enumeration.
constexpr TDFReadingType AllReadingTypes[] = {ortPEF,   ortFEV1,  ortFEV3,  ortFEV6,    ortFVC,
                                              ortFEF25, ortFEF50, ortFEF75, ortFEF2575, ortPIF};
// A set of reading types, indexed by TDFReadingType.
using TDFReadingTypes = std::bitset<ReadingTypeCount>;

enum TDFReadingEntryType
{
    retInteger,
    retFloat
};

enum TelvoEventType
{
    oeNothing,
    oeWakeUp,
    oeStartWork,
    oeEndWork,
    oeGoToBed,
    oeMedication,
    oeReading,
    oeInterpretedReading,
    oeDiscontinuity,
    oeCustom
};

enum TelvoShiftType
{
    osBlank,
    osRest,
    osDay,
    osAfternoon,
    osNight,
    osGenericWork
};

enum TelvoComplexType
{
    ocRWR,
    ocWRW
};

enum TelvoMeterType
{
    omUnknown,
    omMiniWrightLinear,
    omMiniWrightNonLinear,
    omEasyOne,
    omPiko1,
    omVitalographDiary,
    omSpida5,
    omMiniWrightDigital,
    omAsma1,
    omOtherNonLinear,
    omOtherLinear,
    omVarious
};

enum TDFReadingCommentStatus
{
    rcsUnassigned,
    rcsOK,
    rcsSuspect,
    rcsNotOK
};

enum TPredictedRace
{
    orUnknown,
    orWhite,
    orAsian,
    orNorthAfrican,
    orBlackAfrican,
    orEastern,
    orAfroCaribbean,
    orHispanic,
    orOther,
    orVarious
};

enum TExpertScore
{
    esInadequate,
    esNo,
    esPossible,
    es5050,
    esProbable,
    esYes,
    esNone
};

enum TConfoundingfactors
{
    cfNotChecked,
    cfNone,
    cfProbablyNone,
    cfPresentExcluded,
    cfPresent,
    cfVarious
};

enum TPosGSReason
{
    pgsNot,
    pgsChallenge,
    pgsHistorySpecificIge,
    pgsHistory4FoldResponsiveness,
    pgsPosUnknown,
    pgsVarious
};

enum TNegGSReason
{
    ngsNot,
    ngsRelocated,
    ngsAsymptomatic,
    ngsNotAtWork,
    ngsChallengeFollowUp,
    ngsControlledExposure,
    ngsNegUnknown,
    ngsVarious
};

enum TInstructionType
{
    itUnknown,
    itPost,
    itTelvo,
    itSpecialist,
    itNurse,
    itPrevious,
    itOther,
    itVarious
};

enum TelvoSmoking
{
    smkUnknown,
    smkCurrent,
    smkEx,
    SmkNever,
    SmkVarious
};

enum TelvoChallengeResult
{
    ocrNotDone,
    ocrNegative,
    ocrEarly,
    ocrLate,
    ocrDual,
    ocrPositive
};

// ---------------------------------------------------------------------------------------------
// Other constants.

// The name given to an exposure of unknown agent.
inline const QString UnknownExposure = QStringLiteral("Unknown Exposure");
// The pattern with which the older text record format writes event times.
inline const QString TDFEventDateTimeFormat = QStringLiteral("dd mm yyyy hh nn ss");
// 1 January 3000: stands for an unknown date, such as an unknown date of birth.
constexpr TDateTime UnknownDate = 401769.0;
// The longest time after a wake-up within which a reading counts as the waking reading (1.5 hours).
constexpr TDateTime WakingReadingWindow = 0.0625;
// The least number of readings for an adequate hourly area, and for a timepoint comparison.
constexpr int MinimumAreaReadings = 3;
constexpr int MinimumDropReadings = 3;
// The EPR user-interface switch: on at start, turned over only by a hidden action of the main window.
inline bool EPRUserInterface = true;

// ---------------------------------------------------------------------------------------------
// The reading-type table.

struct TReadingTypeInfo
{
    QString Name;       // "PEF"
    QString Title;      // "Peak Expiratory Flow (PEF) Litres / Minute"
    QString ShortTitle; // "PEF (L/Min)"
    QString Units;      // "l/min"
    QString Format;     // "%-.0f" or "%-1.2f"
    int Decimals;       // the precision of Format
    TDFReadingEntryType EntryType;
    bool X10Entry;
    long double MajorUnit; // the grid step of graphs, in the type's units
    int NumPrefMultiplier; // readings are multiplied by it before their last digits are counted
    QString OnesNumPrefTitle;
    QString TensNumPrefTitle;
};

// Raises ERangeError for a value beyond the type.
const TReadingTypeInfo &ReadingTypeInfo(TDFReadingType type);
// The value formatted with the type's format ("3.46" for FEV1, "432" for PEF).
QString FormatReadingValue(TDFReadingType type, long double value);
// Clears the list and adds all ten names.
void ReadingTypesToStrings(QStringList &strings);
// Compares with the lower-cased names ("pef", "fev1" ...); the caller lower-cases first.
TDFReadingType LowerCaseStringToReadingType(const QString &text);

// ---------------------------------------------------------------------------------------------
// Values to and from their texts. A text-to-value conversion compares exactly and raises the
// general Exception, naming the kind of value and ending with the text; a value-to-text conversion
// raises ERangeError for a value beyond the type. The list fillers clear the list first and add
// "Various" only when asked.

QString UIModeToString(TTelvoUIMode mode);
TTelvoUIMode StringToUIMode(const QString &text);

void MeterTypesToStrings(QStringList &strings, bool includeVarious);
QString MeterTypeToString(TelvoMeterType type);
TelvoMeterType StringToMeterType(const QString &text);

void ConfoundingFactorsToStrings(QStringList &strings, bool includeVarious);
QString ConfoundingFactorToString(TConfoundingfactors factor);
TConfoundingfactors StringToConfoundingFactor(const QString &text);

void PosGSReasonsToStrings(QStringList &strings, bool includeVarious);
QString PosGSReasonToString(TPosGSReason reason);
TPosGSReason StringToPosGSReason(const QString &text);

void NegGSReasonsToStrings(QStringList &strings, bool includeVarious);
QString NegGSReasonToString(TNegGSReason reason);
TNegGSReason StringToNegGSReason(const QString &text);

// The list holds the short texts.
void InstructionTypesToStrings(QStringList &strings, bool includeVarious);
QString InstructionTypeToString(TInstructionType type);
QString InstructionTypeToLongString(TInstructionType type);
// A blank text gives itUnknown; otherwise each value's short and then long text is compared.
TInstructionType StringToInstructionType(const QString &text);

QString ReadingCommentStatusToString(TDFReadingCommentStatus status);
// "has been checked and is valid" ...
QString ReadingCommentStatusToSentence(TDFReadingCommentStatus status);
TDFReadingCommentStatus StringToReadingCommentStatus(const QString &text);

// Always adds all six texts.
void ChallengeResultsToStrings(QStringList &strings);
QString ChallengeResultToString(TelvoChallengeResult result);
TelvoChallengeResult StringToChallengeResult(const QString &text);

void SmokingsToStrings(QStringList &strings, bool includeVarious);
QString SmokingToString(TelvoSmoking smoking);
TelvoSmoking StringToSmoking(const QString &text);

void PredictedRacesToStrings(QStringList &strings, bool includeVarious);
QString PredictedRaceToString(TPredictedRace race);
TPredictedRace StringToPredictedRace(const QString &text);

// The current texts are written everywhere; the earlier ones are only accepted when reading.
QString ExpertScoreToString(TExpertScore score);
QString ExpertScoreToEarlierString(TExpertScore score);
// Ignores letter case and accepts current and earlier texts; any other text gives esNone.
TExpertScore StringToExpertScore(const QString &text);
// Ranks the scores from esNone (0) to esYes (6), to find the most positive of several opinions.
int ExpertScorePositivity(TExpertScore score);

// "No Data", "Rest", "Day" ...
QString ShiftTypeToString(TelvoShiftType shift);
// "Patient recorded no data", "Patient rested" ...
QString ShiftTypeToDescription(TelvoShiftType shift);
// The codes of the test scripts.
int ShiftTypeToTestScriptCode(TelvoShiftType shift);

QString ComplexTypeToString(TelvoComplexType type);
// -1 "Day excluded", 0 "Rest-Work-Rest", 1 "Work-Rest-Work"; any other index raises ERangeError.
QString ComplexIndexToString(int index);

// ---------------------------------------------------------------------------------------------
// Codes of the older text record format and its day file. Reading a code outside the table raises
// ERangeError.

int MeterTypeToTDFCode(TelvoMeterType type);
TelvoMeterType TDFCodeToMeterType(int code);
int ExpertScoreToTDFCode(TExpertScore score);
TExpertScore TDFCodeToExpertScore(int code);
// oeNothing is -1; oeCustom has no code and raises ERangeError.
int EventTypeToTDFCode(TelvoEventType type);
// Codes 0 to 8; code 8 gives oeNothing.
TelvoEventType TDFCodeToEventType(int code);
// These four store the ordinal itself.
int ReadingCommentStatusToTDFCode(TDFReadingCommentStatus status);
TDFReadingCommentStatus TDFCodeToReadingCommentStatus(int code);
int ConfoundingFactorToTDFCode(TConfoundingfactors factor);
TConfoundingfactors TDFCodeToConfoundingFactor(int code);
int PosGSReasonToTDFCode(TPosGSReason reason);
TPosGSReason TDFCodeToPosGSReason(int code);
int NegGSReasonToTDFCode(TNegGSReason reason);
TNegGSReason TDFCodeToNegGSReason(int code);
// The reading type of its ordinal, 0 to 9.
TDFReadingType TDFCodeToReadingType(int code);

// ---------------------------------------------------------------------------------------------
// Races and meters.

// Maps an ethnic-group entry of an electronic patient record (a name or a code, any case, blanks
// around it ignored) to a race; anything unknown gives orUnknown.
TPredictedRace EthnicGroupToPredictedRace(const QString &text);
// Corrects a PEF reading of the non-linear Mini-Wright meter; other reading types give 0. Any
// other meter raises Exception "Cannot linearise this type of meter.".
long double LineariseMeterReading(TelvoMeterType meterType, TDFReadingType readingType, long double reading);

// ---------------------------------------------------------------------------------------------
// Drawing presets, as plain values; the drawing code turns them into pens and brushes.

// A colour as 0x00BBGGRR.
using TColor = int32_t;
constexpr TColor ShadingColour = 14474460;

enum TPenStyle
{
    psSolid,
    psDot,
    psDashDot
};
enum TPenMode
{
    pmCopy
};
enum TBrushStyle
{
    bsSolid,
    bsClear
};

struct TPenValues
{
    TColor Color = 0;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

struct TBrushValues
{
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = bsSolid;
};

void SetShadingBrush(TBrushValues &brush);
void SetShadingBrushColour(TBrushValues &brush);
// Width size div 20 (at least 1), solid, copy, coloured by shift type; rest keeps its colour.
void SetShiftTypePen(TPenValues &pen, int size, TelvoShiftType shift);
// As SetShiftTypePen, then width size div 15 (at least 4).
void SetShiftTypePenThick(TPenValues &pen, int size, TelvoShiftType shift);
// Red dotted lower bounds, black solid mean, blue dotted upper bounds, width 1; other
// aggregates leave the pen untouched.
void SetAggregatePen(TAggregateType aggregate, TPenValues &pen);
