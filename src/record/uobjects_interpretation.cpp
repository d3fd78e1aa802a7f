/*
 * Holds the behaviour of a record's interpretation settings: describing them in words or as a
 * compact code, comparing and classifying them, copying them and setting presets. The read-only
 * class and the editable one work on a shared base, which owns the plain values, the work exposure
 * list and the notifier. A change in the exposure list travels through a callback registered by
 * the base to the notifier, and the end of an edit notifies the same clients directly. Copies and
 * presets run inside an edit bracket, so that their many setter calls form one edit.
 */
#include "record/uobjects_interpretation.h"


namespace {

// Joins the items of a description with ", ".
class TDescriptionBuilder
{
public:
    // The separator goes in front of the item and is still empty for the first one, so no comma
    // has to be trimmed afterwards. Adding "Linear" and then "Pseudo Day" gives "Linear, Pseudo
    // Day".
    void Add(const QString &item)
    {
        FText += FSeparator + item;
        FSeparator = QStringLiteral(", ");
    }
    // An item that leaves the separator as it was.
    void AddKeepingSeparator(const QString &item) { FText += FSeparator + item; }
    const QString &Text() const { return FText; }

private:
    QString FText;
    // Empty until the first Add, and ", " from then on.
    QString FSeparator;
};

// Builds the wording shared by the day-based settings: "Curb rest days" with 3 gives "Curb rest
// days at 3 days".
QString AtDays(const char *text, int32_t n)
{
    return QLatin1String(text) + QStringLiteral(" at ") + QString::number(n) + QStringLiteral(" days");
}

} // namespace

// The notifier must exist before the registration, because the callback takes its raw pointer at
// that moment.
TInterpretationBase::TInterpretationBase()
{
    FWorkExposures = std::make_unique<TWorkExposureListContainer>();
    FNotifier = std::make_unique<TNotifier>();
    FWorkExposures->Editable()->RegisterClient(Propagation());
}

// The order matters. The list is detached first, while the notifier is still there to rebuild the
// callback it was registered with. Clients then hear of the freeing through a notifier that is
// still alive, and only after that are the two objects released.
TInterpretationBase::~TInterpretationBase()
{
    FWorkExposures->Editable()->UnRegisterClient(Propagation());
    FNotifier->NotifyClients(lntFreeing);
    FNotifier.reset();
    FWorkExposures.reset();
}

// Used for both registering and unregistering, so both name the same method on the same notifier.
// The callback holds a plain pointer and does not keep the notifier alive, so it must be
// unregistered before the notifier goes.
TListNotificationFunction TInterpretationBase::Propagation() const
{
    return TListNotificationFunction::Of<&TNotifier::PropogateNotification>(FNotifier.get());
}

// Lists the settings that are switched on, in a fixed order; a number belonging to a switch that
// is off is not shown. With nothing switched on and no exposure included, the text is empty.
QString TInterpretationReadOnly::Description() const
{
    TDescriptionBuilder text;
    if (Linear() == tsYes)
        text.Add(QStringLiteral("Linear"));
    else if (Linear() == tsNotSure)
        text.Add(QStringLiteral("Unknown Lineararity"));
    // Exposures that are present but not included are left out, since they take no part in the
    // interpretation.
    for (int i = 0; i < WorkExposures()->Count(); ++i)
        if (WorkExposures()->getWorkExposureReadOnly(i)->Included())
            text.Add(WorkExposures()->getWorkExposureReadOnly(i)->Description());
    if (Day())
        text.Add(QStringLiteral("Pseudo Day"));
    if (ExcludeRanges())
        text.Add(QStringLiteral("Days Excluded"));
    if (ExcludeReadings())
        text.Add(QStringLiteral("Readings Excluded"));
    if (TFT())
        text.Add(QStringLiteral("252"));
    // As the first item this leaves the separator empty, so the next item follows directly after
    // the trailing blank. After an earlier item it is preceded by ", " as usual.
    if (WakeBed())
        text.AddKeepingSeparator(QStringLiteral("Wake - Bed "));
    if (ExcludeDaysWithFewReadings())
        text.Add(AtDays("Exclude days with few readings", ExcludeDaysWithFewReadingsAt()));
    if (CurbWorkDays())
        text.Add(AtDays("Curb work days", CurbWorkDaysAt()));
    if (CurbRestDays())
        text.Add(AtDays("Curb rest days", CurbRestDaysAt()));
    if (CurbLongRest())
        text.Add(AtDays("Curb long off", CurbLongRestAt()));
    if (CurbLongWork())
        text.Add(AtDays("Curb long work", CurbLongWorkAt()));
    if (CurbLongDayShifts())
        text.Add(AtDays("Curb long day shifts", CurbLongDayShiftsAt()));
    if (CurbLongAfternoonShifts())
        text.Add(AtDays("Curb long afternoon shifts", CurbLongAfternoonShiftsAt()));
    if (CurbLongNightShifts())
        text.Add(AtDays("Curb long night shifts", CurbLongNightShiftsAt()));
    if (LeftCurbLongRest())
        text.Add(AtDays("Left curb long off", LeftCurbLongRestAt()));
    if (LeftCurbLongWork())
        text.Add(AtDays("Left curb long work", LeftCurbLongWorkAt()));
    if (CurbReadings())
        text.Add(QStringLiteral("Curb readings at %1 readings").arg(CurbReadingsAt()));
    if (CurbReadingsRandomly())
        text.Add(QStringLiteral("Curb readings randomly at %1 readings").arg(CurbReadingsRandomlyAt()));
    if (LeftTrimLongOffs())
        text.Add(QStringLiteral("Left trim long offs at %1 days, long offs are %2days long")
                     .arg(LeftTrimLongOffsAt())
                     .arg(LongOffLength()));
    // The minus and plus signs belong to the template, not to the values. All three values go into
    // one arg call, which fills the places in a single pass, so a formatted value is never
    // searched for place markers. The reading type is passed along because the formatting depends
    // on it.
    if (RandomErrorAbsolute())
        text.Add(QStringLiteral("Adding Random Absolute Error between -%1 and +%2 in steps of %3")
                     .arg(FormatReadingValue(ReadingType(), RandomErrorAbsoluteLowerRange()),
                          FormatReadingValue(ReadingType(), RandomErrorAbsoluteUpperRange()),
                          FormatReadingValue(ReadingType(), RandomErrorAbsoluteStep())));
    // No blank is needed after the colon, as the measures text puts one in front of each name.
    if (MustHaveMeasures().any())
        text.Add(QStringLiteral("Readings must have:") + MustHaveMeasuresText());
    return text.Text();
}

// Joins the codes without separators, so their order is part of the format. Linear set to yes, the
// first and third exposures included and Day on give "L13D".
QString TInterpretationReadOnly::VShortDescription() const
{
    QString text;
    if (Linear() == tsYes)
        text += QStringLiteral("L");
    else if (Linear() == tsNotSure)
        text += QStringLiteral("L?");
    // An exposure is shown by its position in the list counted from 1, so moving exposures within
    // the list changes the code even when the same ones are included.
    for (int i = 0; i < WorkExposures()->Count(); ++i)
        if (WorkExposures()->getWorkExposureReadOnly(i)->Included())
            text += QString::number(i + 1);
    // Adds code and number together or not at all: a switch that is on with "CRD" and 3 adds
    // "CRD3", and one that is off adds nothing.
    const auto add = [&text](bool on, const char *code, int32_t n) {
        if (on)
            text += QLatin1String(code) + QString::number(n);
    };
    if (Day())
        text += QStringLiteral("D");
    if (ExcludeRanges())
        text += QStringLiteral("DE");
    if (ExcludeReadings())
        text += QStringLiteral("RE");
    if (TFT())
        text += QStringLiteral("252");
    if (WakeBed())
        text += QStringLiteral("WB");
    add(ExcludeDaysWithFewReadings(), "EDWFR", ExcludeDaysWithFewReadingsAt());
    add(CurbRestDays(), "CRD", CurbRestDaysAt());
    add(CurbWorkDays(), "CWD", CurbWorkDaysAt());
    add(CurbLongRest(), "CLO", CurbLongRestAt());
    add(CurbLongWork(), "CLW", CurbLongWorkAt());
    add(CurbLongDayShifts(), "CLDS", CurbLongDayShiftsAt());
    add(CurbLongAfternoonShifts(), "CLAS", CurbLongAfternoonShiftsAt());
    add(CurbLongNightShifts(), "CLNS", CurbLongNightShiftsAt());
    add(LeftCurbLongRest(), "RCLO", LeftCurbLongRestAt());
    add(LeftCurbLongWork(), "RCLW", LeftCurbLongWorkAt());
    add(CurbReadings(), "CR", CurbReadingsAt());
    add(CurbReadingsRandomly(), "CR", CurbReadingsRandomlyAt());
    if (LeftTrimLongOffs())
        text += QStringLiteral("LTLO %1 %2").arg(LeftTrimLongOffsAt()).arg(LongOffLength());
    if (RandomErrorAbsolute())
        text += QStringLiteral("ARAE-%1+%2step%3")
                    .arg(FormatReadingValue(ReadingType(), RandomErrorAbsoluteLowerRange()),
                         FormatReadingValue(ReadingType(), RandomErrorAbsoluteUpperRange()),
                         FormatReadingValue(ReadingType(), RandomErrorAbsoluteStep()));
    if (MustHaveMeasures().any())
        text += QStringLiteral("-") + MustHaveMeasuresText();
    return text;
}

// Puts a blank before each name, including the first, which lets both descriptions append the
// result directly to their own prefix. The type's numeric value is its bit position in the set.
QString TInterpretationReadOnly::MustHaveMeasuresText() const
{
    QString text;
    for (TDFReadingType type : AllReadingTypes)
        if (MustHaveMeasures().test(static_cast<size_t>(type)))
            text += QLatin1Char(' ') + ReadingTypeInfo(type).Name;
    return text;
}

// Two interpretations are equal when their plain values match and their exposures match pairwise
// by position. The same exposures in a different order count as different.
bool TInterpretationReadOnly::EqualTo(const TInterpretationReadOnly &other) const
{
    // The cast limits the comparison to the plain values. The base also owns the exposure list and
    // the notifier, which are separate objects for each interpretation and would never compare as
    // equal by pointer.
    if (!(static_cast<const TInterpretationValues &>(*FBase) ==
          static_cast<const TInterpretationValues &>(*other.FBase)))
        return false;
    const TWorkExposureListReadOnly *mine = WorkExposures();
    const TWorkExposureListReadOnly *theirs = other.WorkExposures();
    // The counts must agree before the loop, which uses one index for both lists.
    if (mine->Count() != theirs->Count())
        return false;
    for (int i = 0; i < mine->Count(); ++i) {
        const TWorkExposureReadOnly *a = mine->getWorkExposureReadOnly(i);
        const TWorkExposureReadOnly *b = theirs->getWorkExposureReadOnly(i);
        if (a->Description() != b->Description() || a->Included() != b->Included() ||
            a->Colour() != b->Colour())
            return false;
    }
    return true;
}

// Covers the switches only, not their numbers, so a number left behind by a switch that is off has
// no effect. WakeBed, TFT and the required measures are not included; the callers test those for
// themselves. A new research switch has to be added here to count in the three tests below.
bool TInterpretationReadOnly::AnyResearchSwitch() const
{
    return ExcludeDaysWithFewReadings() || CurbLongRest() || CurbLongWork() || CurbLongDayShifts() ||
           CurbLongAfternoonShifts() || CurbLongNightShifts() || LeftCurbLongRest() || LeftCurbLongWork() ||
           CurbReadings() || CurbReadingsRandomly() || CurbWorkDays() || CurbRestDays() ||
           LeftTrimLongOffs() || RandomErrorAbsolute();
}

// The full preset is the basic one plus linear and both exclusions, so whatever satisfies this
// also satisfies AsBasicReccomended. The exposures and the reading type play no part.
bool TInterpretationReadOnly::AsReccomended() const
{
    return Linear() == tsYes && ExcludeRanges() && ExcludeReadings() && AsBasicReccomended();
}

bool TInterpretationReadOnly::AsBasicReccomended() const
{
    return Day() && !TFT() && !WakeBed() && !AnyResearchSwitch() && MustHaveMeasures().none();
}

// This is not the opposite of AsBasicReccomended. With TFT on and everything else as in the basic
// preset, both answer false.
bool TInterpretationReadOnly::ResearchOnly() const
{
    return WakeBed() || AnyResearchSwitch() || MustHaveMeasures().any();
}

// The source comes in as the general list object type, so it is cast with a check before its
// settings are reached. No bracket is opened here; Copy supplies it.
void TInterpretationReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    const auto &settings = CheckedCast<TInterpretationReadOnly>(source);
    // Copies just the plain values. Assigning the whole base would also involve the owned list and
    // notifier, which must stay with this object.
    static_cast<TInterpretationValues &>(*FBase) =
        static_cast<const TInterpretationValues &>(*settings.FBase);
    // The contents are copied into the existing list, so the list object stays the same and the
    // callback registered in the constructor goes on working.
    FBase->FWorkExposures->Editable()->CopyFrom(*settings.WorkExposures());
}

// The inherited part runs first, so clients are told of the edit only after it has been closed.
void TInterpretation::EndEdit()
{
    TInterpretationReadOnly::EndEdit();
    Notifier()->NotifyClients(lntEdit);
}

// The brackets close in reverse order of declaration: the edit ends first and sends its
// notification while the update bracket is still open. Swapping the two lines would send it
// outside the update bracket.
void TInterpretation::Copy(const TInterpretationReadOnly &source)
{
    const TUpdateBracket updates(*Notifier());
    const TEditBracket edit(*this);
    AssignFrom(source);
}

// Goes through the setters value by value, because AssignFrom would replace the exposure list too.
// A setting added to the plain values must also get a line here, or this copy silently leaves it
// behind.
void TInterpretation::CopyKeepWorkExposures(const TInterpretationReadOnly &source)
{
    const TUpdateBracket updates(*Notifier());
    const TEditBracket edit(*this);
    setLinear(source.Linear());
    setDay(source.Day());
    setExcludeRanges(source.ExcludeRanges());
    setExcludeReadings(source.ExcludeReadings());
    setTFT(source.TFT());
    setReadingType(source.ReadingType());
    setWakeBed(source.WakeBed());
    setExcludeDaysWithFewReadings(source.ExcludeDaysWithFewReadings());
    setExcludeDaysWithFewReadingsAt(source.ExcludeDaysWithFewReadingsAt());
    setCurbRestDays(source.CurbRestDays());
    setCurbRestDaysAt(source.CurbRestDaysAt());
    setCurbWorkDays(source.CurbWorkDays());
    setCurbWorkDaysAt(source.CurbWorkDaysAt());
    setCurbLongRest(source.CurbLongRest());
    setCurbLongRestAt(source.CurbLongRestAt());
    setCurbLongWork(source.CurbLongWork());
    setCurbLongWorkAt(source.CurbLongWorkAt());
    setCurbLongDayShifts(source.CurbLongDayShifts());
    setCurbLongDayShiftsAt(source.CurbLongDayShiftsAt());
    setCurbLongAfternoonShifts(source.CurbLongAfternoonShifts());
    setCurbLongAfternoonShiftsAt(source.CurbLongAfternoonShiftsAt());
    setCurbLongNightShifts(source.CurbLongNightShifts());
    setCurbLongNightShiftsAt(source.CurbLongNightShiftsAt());
    setLeftCurbLongRest(source.LeftCurbLongRest());
    setLeftCurbLongRestAt(source.LeftCurbLongRestAt());
    setLeftCurbLongWork(source.LeftCurbLongWork());
    setLeftCurbLongWorkAt(source.LeftCurbLongWorkAt());
    setCurbReadings(source.CurbReadings());
    setCurbReadingsAt(source.CurbReadingsAt());
    setCurbReadingsRandomly(source.CurbReadingsRandomly());
    setCurbReadingsRandomlyAt(source.CurbReadingsRandomlyAt());
    setLeftTrimLongOffs(source.LeftTrimLongOffs());
    setLeftTrimLongOffsAt(source.LeftTrimLongOffsAt());
    setLongOffLength(source.LongOffLength());
    setMustHaveMeasures(source.MustHaveMeasures());
    setRandomErrorAbsolute(source.RandomErrorAbsolute());
    setRandomErrorAbsoluteLowerRange(source.RandomErrorAbsoluteLowerRange());
    setRandomErrorAbsoluteUpperRange(source.RandomErrorAbsoluteUpperRange());
    setRandomErrorAbsoluteStep(source.RandomErrorAbsoluteStep());
    // The target keeps its own exposures, and only their included flags follow the source. An
    // exposure the source does not have keeps its flag, and one found only in the source is not
    // added.
    TWorkExposureList *exposures = WorkExposures();
    for (int i = 0; i < exposures->Count(); ++i) {
        // The position in the source may differ from i, so the flag is read at the index found; a
        // negative index means no match.
        const int found = source.WorkExposures()->IndexOf(exposures->getWorkExposure(i));
        if (found >= 0)
            exposures->getWorkExposure(i)->setIncluded(
                source.WorkExposures()->getWorkExposureReadOnly(found)->Included());
    }
}

// Turns off each switch together with its number, so that no old number returns when a switch is
// turned on later. It opens no bracket of its own: both presets call it inside theirs, and a new
// caller should do the same to keep this one edit.
void TInterpretation::SetResearchDefaults()
{
    setTFT(false);
    setWakeBed(false);
    setExcludeDaysWithFewReadings(false);
    setExcludeDaysWithFewReadingsAt(0);
    setCurbRestDays(false);
    setCurbRestDaysAt(0);
    setCurbWorkDays(false);
    setCurbWorkDaysAt(0);
    setCurbLongRest(false);
    setCurbLongRestAt(0);
    setCurbLongWork(false);
    setCurbLongWorkAt(0);
    setCurbLongDayShifts(false);
    setCurbLongDayShiftsAt(0);
    setCurbLongAfternoonShifts(false);
    setCurbLongAfternoonShiftsAt(0);
    setCurbLongNightShifts(false);
    setCurbLongNightShiftsAt(0);
    setLeftCurbLongRest(false);
    setLeftCurbLongRestAt(0);
    setLeftCurbLongWork(false);
    setLeftCurbLongWorkAt(0);
    setCurbReadings(false);
    setCurbReadingsAt(0);
    setCurbReadingsRandomly(false);
    setCurbReadingsRandomlyAt(0);
    setLeftTrimLongOffs(false);
    setLeftTrimLongOffsAt(0);
    // The length of a long off goes back to 7 days, not to 0 like the other numbers.
    setLongOffLength(7);
    setRandomErrorAbsolute(false);
    setRandomErrorAbsoluteLowerRange(0);
    setRandomErrorAbsoluteUpperRange(0);
    setRandomErrorAbsoluteStep(0);
}

// Sets the values that AsReccomended looks at first, then clears the research settings. Which
// exposures are included stays as it was.
void TInterpretation::setAsReccomended()
{
    const TEditBracket edit(*this);
    setLinear(tsYes);
    setDay(true);
    setExcludeRanges(true);
    setExcludeReadings(true);
    SetResearchDefaults();
}

// Turns off Day and both exclusions and includes every exposure. Linear is not touched, so it
// keeps whatever value it had before.
void TInterpretation::setAsSolar()
{
    const TEditBracket edit(*this);
    setDay(false);
    setExcludeRanges(false);
    setExcludeReadings(false);
    SetResearchDefaults();
    for (int i = 0; i < WorkExposures()->Count(); ++i)
        WorkExposures()->getWorkExposure(i)->setIncluded(true);
}

// Creates the base and hands its ownership to the container, so a new interpretation starts with
// its own exposure list and notifier already connected.
TInterpretationContainer::TInterpretationContainer()
    : TJarnContainerListObjectOf(std::make_unique<TInterpretationBase>())
{
}
