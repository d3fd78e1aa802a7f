/*
 * Holds the header of a record: who was measured, with which meter, the interpretation settings,
 * and the predicted values and limits for each reading type. The base owns the data, the read-only
 * view reads, copies and compares it, and the editable view changes it inside edit brackets whose
 * end tells the clients. A second, solar set of settings is derived from the main settings and the
 * meter type and is refreshed when either changes. In basic mode some main settings are forced as
 * they are read, so code here goes through Interpretation() rather than to the stored settings.
 * The container ties the views, lists and notifications together.
 */
#include "record/uobjects_demographic.h"

#include "foundation/strings_text.h"
#include "foundation/telvoconstants_options.h"
#include "record/xmlvalues.h"

namespace {

// The normal limits are hidden in basic mode, which is always in force in this build.
bool LimitsHidden()
{
    return TelvoOptions().checkUIModeAtMost(uimBasic);
}

// An enum variable can hold a number outside its named values, and the result indexes arrays
// directly. Both ends are tested before the cast, since -1 would turn into a huge size_t: -1 and
// ReadingTypeCount throw, 0 and ReadingTypeCount - 1 pass.
size_t TypeIndex(TDFReadingType type)
{
    if (type < 0 || type >= ReadingTypeCount)
        throw ERangeError(QStringLiteral("Range check error"));
    return static_cast<size_t>(type);
}

} // namespace

// TBaseDemographic

TBaseDemographic::TBaseDemographic()
    : FNotifier(std::make_unique<TNotifier>()), FJobs(std::make_unique<TJarnStringListContainer>()),
      FTreatments(std::make_unique<TJarnStringListContainer>()),
      FAgents(std::make_unique<TTelvoAgentListContainer>()),
      FDevSets(std::make_unique<TJarnStringListContainer>()),
      FSupplementalInformation(std::make_unique<TJarnStringListContainer>()),
      FCustomTimelines(std::make_unique<TCustomTimelineListContainer>()),
      FInterpretation(std::make_unique<TInterpretationContainer>()),
      FSolarInterpretation(std::make_unique<TInterpretationContainer>())
{
    // The settings get their starting exposure and values before the client is registered below,
    // so this set-up is not passed on as a change of the header.
    TInterpretation &settings = *FInterpretation->Editable();
    settings.WorkExposures()->Add(UnknownExposure, true, DefaultColours[0]);
    settings.setAsReccomended();
    // Every change of the main settings is a change of the header.
    settings.RegisterClient(Propagation());
}

// The body runs before the members are destroyed, so the settings can be freed without calling a
// notifier that may have gone first.
TBaseDemographic::~TBaseDemographic()
{
    FInterpretation->Editable()->UnRegisterClient(Propagation());
}

// Built afresh on each call from the same method and the same notifier, so the function given to
// UnRegisterClient matches the one that was registered. FNotifier must therefore not be replaced
// during the life of the base.
TListNotificationFunction TBaseDemographic::Propagation() const
{
    return TListNotificationFunction::Of<&TNotifier::PropogateNotification>(FNotifier.get());
}

// TDemographicReadOnly

void TDemographicReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    // Fields are written directly here, without an edit or an announcement for each of them.
    // TDemographic::Copy puts the bracket around the whole assignment.
    const TDemographicReadOnly &from = CheckedCast<TDemographicReadOnly>(source);
    const TBaseDemographic &s = *from.FBase;
    TBaseDemographic &d = *FBase;
    d.FDIFFileVersion = s.FDIFFileVersion;
    d.FTXFFileVersion = s.FTXFFileVersion;
    d.FID = s.FID;
    d.FFirstName = s.FFirstName;
    d.FMiddleNames = s.FMiddleNames;
    d.FFamilyName = s.FFamilyName;
    // Must be set before the settings are copied further down: that copy can trigger
    // UpdateSolarInterpretation, which works out the linearity from the meter type of this header.
    d.FMeterType = s.FMeterType;
    d.FDOB = s.FDOB;
    d.FDOBEntered = s.FDOBEntered;
    d.FAge = s.FAge;
    d.FHeight = s.FHeight;
    d.FSex = s.FSex;
    d.FRace = s.FRace;
    // Taken through the accessor, so a name left over from an earlier "other" meter is not carried
    // into the copy.
    d.FMeterName = from.MeterName();
    d.FWorkplace = s.FWorkplace;
    d.FChosenStartDate = s.FChosenStartDate;
    d.FInstruction = s.FInstruction;
    d.FExposure = s.FExposure;
    d.FInDatabase = s.FInDatabase;
    d.FExtractedFromDatabase = s.FExtractedFromDatabase;
    d.FInEPRDatabase = s.FInEPRDatabase;
    d.FEPRRecordID = s.FEPRRecordID;
    d.FInInternetDatabase = s.FInInternetDatabase;
    d.FInternetRecordID = s.FInternetRecordID;
    d.FInternetPatientID = s.FInternetPatientID;
    d.FHalfScale = s.FHalfScale;
    d.FConfoundingFactors = s.FConfoundingFactors;
    d.FPosGSReason = s.FPosGSReason;
    d.FNegGSReason = s.FNegGSReason;
    d.FMeterSerialNumber = s.FMeterSerialNumber;
    // The patient detail flags come from the accessors of the source, not from its fields, so the
    // copy receives what the source reports. EqualTo compares them in the same way; keep the two
    // in step.
    d.FPatientDetailsReadOnlyRecord = from.PatientDetailsReadOnlyRecord();
    d.FPatientDetailsReadOnlyPatient = from.PatientDetailsReadOnlyPatient();
    d.FPatientDetailsPatientNodeAvailable = from.PatientDetailsPatientNodeAvailable();
    d.FPatientDetailsPatientHashCheck = from.PatientDetailsPatientHashCheck();
    d.FPatientDetailsRecordNodeAvailable = from.PatientDetailsRecordNodeAvailable();
    d.FPatientDetailsRecordHashCheck = from.PatientDetailsRecordHashCheck();
    d.FPatientDetailsReadOnlyRecordNodeAvailable = from.PatientDetailsReadOnlyRecordNodeAvailable();
    d.FPatientDetailsReadOnlyPatientNodeAvailable = from.PatientDetailsReadOnlyPatientNodeAvailable();
    // Reading the source through Interpretation() first forces its basic mode values, so the copy
    // starts with them. The contents go into the settings and lists this header already owns; the
    // owning pointers are not replaced, so views and clients tied to those objects stay attached.
    // The solar settings are not copied, being derived.
    d.FInterpretation->Editable()->Copy(*from.Interpretation());
    d.FTreatments->Editable()->Copy(*s.FTreatments->Locked());
    d.FAgents->Editable()->Copy(*s.FAgents->Locked());
    d.FCustomTimelines->Editable()->Copy(*s.FCustomTimelines->Locked());
    d.FDevSets->Editable()->Copy(*s.FDevSets->Locked());
    d.FJobs->Editable()->Copy(*s.FJobs->Locked());
    d.FSupplementalInformation->Editable()->Copy(*s.FSupplementalInformation->Locked());
    d.FPredicteds = s.FPredicteds;
    d.FLowerReadingLimits = s.FLowerReadingLimits;
    d.FUpperReadingLimits = s.FUpperReadingLimits;
}

// Compares what the accessors report where a stored value may be hidden. Two headers with the same
// ordinary meter type but different leftover meter names therefore count as equal. The chain stops
// at the first difference, so plain fields are tried before the settings and the lists. Calling
// Interpretation() on both sides puts both under the same forced basic mode values before they are
// compared.
bool TDemographicReadOnly::EqualTo(const TDemographicReadOnly &other) const
{
    const TBaseDemographic &a = *FBase;
    const TBaseDemographic &b = *other.FBase;
    return a.FDIFFileVersion == b.FDIFFileVersion && a.FTXFFileVersion == b.FTXFFileVersion &&
           a.FID == b.FID && a.FFirstName == b.FFirstName && a.FMiddleNames == b.FMiddleNames &&
           a.FFamilyName == b.FFamilyName && a.FMeterType == b.FMeterType && a.FDOB == b.FDOB &&
           a.FDOBEntered == b.FDOBEntered && a.FAge == b.FAge && a.FHeight == b.FHeight && a.FSex == b.FSex &&
           a.FRace == b.FRace && MeterName() == other.MeterName() &&
           a.FMeterSerialNumber == b.FMeterSerialNumber && a.FWorkplace == b.FWorkplace &&
           a.FChosenStartDate == b.FChosenStartDate && a.FInstruction == b.FInstruction &&
           a.FExposure == b.FExposure && a.FInDatabase == b.FInDatabase &&
           a.FExtractedFromDatabase == b.FExtractedFromDatabase && a.FInEPRDatabase == b.FInEPRDatabase &&
           a.FEPRRecordID == b.FEPRRecordID && a.FInInternetDatabase == b.FInInternetDatabase &&
           a.FInternetRecordID == b.FInternetRecordID && a.FInternetPatientID == b.FInternetPatientID &&
           a.FHalfScale == b.FHalfScale && a.FConfoundingFactors == b.FConfoundingFactors &&
           a.FPosGSReason == b.FPosGSReason && a.FNegGSReason == b.FNegGSReason &&
           PatientDetailsReadOnlyRecord() == other.PatientDetailsReadOnlyRecord() &&
           PatientDetailsReadOnlyPatient() == other.PatientDetailsReadOnlyPatient() &&
           PatientDetailsPatientNodeAvailable() == other.PatientDetailsPatientNodeAvailable() &&
           PatientDetailsPatientHashCheck() == other.PatientDetailsPatientHashCheck() &&
           PatientDetailsRecordNodeAvailable() == other.PatientDetailsRecordNodeAvailable() &&
           PatientDetailsRecordHashCheck() == other.PatientDetailsRecordHashCheck() &&
           PatientDetailsReadOnlyRecordNodeAvailable() == other.PatientDetailsReadOnlyRecordNodeAvailable() &&
           PatientDetailsReadOnlyPatientNodeAvailable() ==
               other.PatientDetailsReadOnlyPatientNodeAvailable() &&
           Interpretation()->EqualTo(*other.Interpretation()) &&
           a.FTreatments->Locked()->EqualTo(*b.FTreatments->Locked()) &&
           a.FAgents->Locked()->EqualTo(*b.FAgents->Locked()) &&
           a.FDevSets->Locked()->EqualTo(*b.FDevSets->Locked()) &&
           a.FJobs->Locked()->EqualTo(*b.FJobs->Locked()) &&
           a.FSupplementalInformation->Locked()->EqualTo(*b.FSupplementalInformation->Locked()) &&
           a.FPredicteds == b.FPredicteds && a.FLowerReadingLimits == b.FLowerReadingLimits &&
           a.FUpperReadingLimits == b.FUpperReadingLimits;
}

// An empty middle or family name adds no separator. A first name "Ann " with no middle name and
// the family name "Lee" gives "Ann Lee".
QString TDemographicReadOnly::PatientName() const
{
    QString name = FBase->FFirstName.trimmed();
    if (!FBase->FMiddleNames.isEmpty())
        name += QLatin1Char(' ') + FBase->FMiddleNames.trimmed();
    if (!FBase->FFamilyName.isEmpty())
        name += QLatin1Char(' ') + FBase->FFamilyName.trimmed();
    return name;
}

QString TDemographicReadOnly::SexString() const
{
    return SexToString(FBase->FSex, QStringLiteral("Unknown"), QStringLiteral("Male"),
                       QStringLiteral("Female"), QStringLiteral("Various"));
}

QString TDemographicReadOnly::RaceString() const
{
    return PredictedRaceToString(FBase->FRace);
}

QString TDemographicReadOnly::MeterTypeName() const
{
    return MeterTypeToString(FBase->FMeterType);
}

// A free name counts only for the two "other" meter types; for the rest the result is a null
// string, which compares equal to an empty one. The stored name may still be there, so copying,
// comparing and setting go through this method.
QString TDemographicReadOnly::MeterName() const
{
    if (FBase->FMeterType == omOtherNonLinear || FBase->FMeterType == omOtherLinear)
        return FBase->FMeterName;
    return QString();
}

QString TDemographicReadOnly::ConfoundingFactorsString() const
{
    return ConfoundingFactorToString(FBase->FConfoundingFactors);
}

QString TDemographicReadOnly::PosGSReasonString() const
{
    return PosGSReasonToString(FBase->FPosGSReason);
}

QString TDemographicReadOnly::NegGSReasonString() const
{
    return NegGSReasonToString(FBase->FNegGSReason);
}

// Types that are not listed count as linear, so a new non-linear meter type needs a case of its
// own here. The answer feeds the solar settings and the test in IsSolarInterpretation.
T3S TDemographicReadOnly::IsMeterLinear() const
{
    switch (FBase->FMeterType) {
    case omUnknown:
    case omVarious:
        return tsNotSure;
    case omMiniWrightNonLinear:
    case omOtherNonLinear:
        return tsNo;
    default:
        return tsYes;
    }
}

// Goes through Interpretation(), so in basic mode the result is ortPEF whatever was stored before.
// The title, unit, format and entry methods below build on this and follow the same rule.
TDFReadingType TDemographicReadOnly::ReadingType() const
{
    return Interpretation()->ReadingType();
}

QString TDemographicReadOnly::ReadingTypeDescription() const
{
    return ReadingTypeInfo(ReadingType()).Name;
}

QString TDemographicReadOnly::ReadingTypeTitle() const
{
    return ReadingTypeInfo(ReadingType()).Title;
}

QString TDemographicReadOnly::ReadingTypeTitleShort() const
{
    return ReadingTypeInfo(ReadingType()).ShortTitle;
}

QString TDemographicReadOnly::ReadingTypeUnits() const
{
    return ReadingTypeInfo(ReadingType()).Units;
}

float TDemographicReadOnly::ReadingTypeMajorUnit() const
{
    return static_cast<float>(ReadingTypeInfo(ReadingType()).MajorUnit);
}

TDFReadingEntryType TDemographicReadOnly::ReadingTypeEntryType() const
{
    return ReadingTypeInfo(ReadingType()).EntryType;
}

bool TDemographicReadOnly::ReadingTypeX10Entry() const
{
    return ReadingTypeInfo(ReadingType()).X10Entry;
}

int TDemographicReadOnly::ReadingTypeNumPrefMultiplier() const
{
    return ReadingTypeInfo(ReadingType()).NumPrefMultiplier;
}

QString TDemographicReadOnly::ReadingTypeOnesNumPrefTitle() const
{
    return ReadingTypeInfo(ReadingType()).OnesNumPrefTitle;
}

QString TDemographicReadOnly::ReadingTypeTensNumPrefTitle() const
{
    return ReadingTypeInfo(ReadingType()).TensNumPrefTitle;
}

QString TDemographicReadOnly::ReadingTypeFormat() const
{
    return ReadingTypeFormats(ReadingType());
}

QString TDemographicReadOnly::ReadingTypeFormats(TDFReadingType type)
{
    return ReadingTypeInfo(type).Format;
}

// Static, so that a value of another reading type than the current one can be formatted;
// getPredictedsText relies on this.
QString TDemographicReadOnly::FormatForReadingTypes(TDFReadingType type, long double value)
{
    return FormatReadingValue(type, value);
}

QString TDemographicReadOnly::FormatForReadingType(long double value) const
{
    return FormatForReadingTypes(ReadingType(), value);
}

float TDemographicReadOnly::getPredicteds(TDFReadingType type) const
{
    return FBase->FPredicteds[TypeIndex(type)];
}

QString TDemographicReadOnly::getPredictedsText(TDFReadingType type) const
{
    return FormatForReadingTypes(type, getPredicteds(type));
}

float TDemographicReadOnly::getLowerLimits(TDFReadingType type) const
{
    // The type is checked before the limits are hidden, so a type out of range throws in basic
    // mode as well instead of yielding 0.
    const size_t index = TypeIndex(type);
    return LimitsHidden() ? 0 : FBase->FLowerReadingLimits[index];
}

float TDemographicReadOnly::getUpperLimits(TDFReadingType type) const
{
    const size_t index = TypeIndex(type);
    return LimitsHidden() ? 0 : FBase->FUpperReadingLimits[index];
}

TPredictedInputs TDemographicReadOnly::PredictedInputs() const
{
    // The braces fill the structure by position: sex, age, height, race. Age and height are both
    // numbers, so swapping them could compile unnoticed.
    return {FBase->FSex, FBase->FAge, FBase->FHeight, FBase->FRace};
}

bool TDemographicReadOnly::checkPredictedData() const
{
    // The leading :: picks the free function. Without it the name would resolve to this method,
    // which takes no arguments.
    return ::checkPredictedData(PredictedInputs());
}

void TDemographicReadOnly::echeckPredictedData() const
{
    ::echeckPredictedData(PredictedInputs());
}

// Although const, this can write: the forced values are stored in the settings before they are
// handed out. Code that reads FInterpretation directly can see values from before the forcing.
const TInterpretationReadOnly *TDemographicReadOnly::Interpretation() const
{
    ApplyBasicModeInterpretation();
    return FBase->FInterpretation->Locked();
}

void TDemographicReadOnly::ApplyBasicModeInterpretation() const
{
    if (!TelvoOptions().checkUIModeAtMost(uimBasic))
        return;
    // Settings forced already are only read: copies of a record are read by several threads at once.
    const TInterpretationReadOnly &stored = *FBase->FInterpretation->Locked();
    // Once the four values match, later calls return here without writing. A new forced setting
    // must be added both to this test and to the setters below; if it is missing from the test, it
    // may never be applied.
    if (stored.ReadingType() == ortPEF && stored.Linear() == tsYes && stored.ExcludeReadings() &&
        !stored.TFT())
        return;
    // Stored silently: every reader sees the forced values, and no one is told of a change.
    TInterpretation &settings = *FBase->FInterpretation->Editable();
    // Must be in place before the first setter and last until the final one. Because the change is
    // silent, InterpretationChanged does not bring the solar settings up to date;
    // UpdateSolarInterpretation instead reads through Interpretation(), which forces the values
    // before it copies them.
    const TFreezeBracket silent(settings.Notifier());
    settings.setReadingType(ortPEF);
    settings.setLinear(tsYes);
    settings.setExcludeReadings(true);
    settings.setTFT(false);
}

// Tells whether the given settings amount to the solar set. Linearity is compared with what the
// meter type implies, so the same settings can pass for one meter and fail for another.
bool TDemographicReadOnly::IsSolarInterpretation(const TInterpretationReadOnly &settings) const
{
    if (settings.Day() || settings.Linear() != IsMeterLinear())
        return false;
    if (settings.TFT() || settings.CurbRestDays() || settings.CurbWorkDays() || settings.CurbLongRest() ||
        settings.CurbLongWork() || settings.CurbLongDayShifts() || settings.CurbLongAfternoonShifts() ||
        settings.CurbLongNightShifts() || settings.CurbReadings() || settings.LeftTrimLongOffs())
        return false;
    const TWorkExposureListReadOnly &solar = *SolarInterpretation()->WorkExposures();
    const TWorkExposureListReadOnly &given = *settings.WorkExposures();
    // Exposures are matched by position, and the count is tested first because it guards the read
    // from the solar list. If solar holds "A" and "B", then "B", "A" fails on the first entry, a
    // third exposure fails on the count, and "A", "B" passes only if both are included.
    for (int i = 0; i < given.Count(); ++i) {
        const TWorkExposureReadOnly &exposure = *given.getWorkExposureReadOnly(i);
        if (i >= solar.Count() || solar.getWorkExposureReadOnly(i)->Description() != exposure.Description() ||
            !exposure.Included())
            return false;
    }
    return true;
}

// Brings a caller's list in line with the exposures of the header while keeping the caller's
// choices. If the list has A (excluded, red) and B, and the header has A and C, the result is A,
// still excluded and red, and C as the header has it; B is dropped.
void TDemographicReadOnly::UpdateMyExposurelist(TWorkExposureListContainer &list) const
{
    TWorkExposureListContainer earlier;
    // The old choices must be saved first, since the next copy overwrites the list that holds
    // them.
    earlier.Editable()->Copy(*list.Locked());
    list.Editable()->Copy(*Interpretation()->WorkExposures());
    for (int i = 0; i < list.Count(); ++i) {
        TWorkExposure &exposure = *list.Editable()->getWorkExposure(i);
        const int found = earlier.Locked()->IndexOfDescription(exposure.Description());
        if (found < 0)
            continue;
        exposure.setIncluded(earlier.Locked()->getWorkExposureReadOnly(found)->Included());
        exposure.setColour(earlier.Locked()->getWorkExposureReadOnly(found)->Colour());
    }
}

// TDemographic

template <class T> void TDemographic::Store(T &field, const T &value)
{
    // Storing an equal value opens no edit, so clients are not told of a change that did not
    // happen.
    if (field == value)
        return;
    // The bracket closes when the method returns, after the assignment, so clients told by EndEdit
    // already read the new value.
    const TEditBracket edit(*this);
    field = value;
}

// The inherited end of the edit runs first, and only then are the header's own clients told.
void TDemographic::EndEdit()
{
    TDemographicReadOnly::EndEdit();
    Notifier()->NotifyClients(lntEdit);
}

void TDemographic::Copy(const TDemographicReadOnly &source)
{
    const TEditBracket edit(*this);
    AssignFrom(source);
}

// Hides the read-only method of the same name and hands out editable settings. The forced values
// are applied first here too, so a caller starts its changes from them.
TInterpretation *TDemographic::Interpretation() const
{
    ApplyBasicModeInterpretation();
    return FBase->FInterpretation->Editable();
}

// Called for each announcement of the main settings, once the container has registered it. When
// they are being freed there is nothing left worth copying. Writing the solar settings does not
// lead back here, as the container registers this client on the main settings only.
void TDemographic::InterpretationChanged(TListNotificationType type)
{
    if (type != lntFreeing)
        UpdateSolarInterpretation();
}

void TDemographic::UpdateSolarInterpretation()
{
    TInterpretation &solar = *FBase->FSolarInterpretation->Editable();
    // The qualified name picks the read-only view, which is all Copy needs. The linearity must be
    // set after the copy, which would otherwise replace it with the value from the main settings.
    solar.Copy(*TDemographicReadOnly::Interpretation());
    solar.setLinear(IsMeterLinear());
    solar.setAsSolar();
}

void TDemographic::setID(const QString &value)
{
    Store(FBase->FID, value);
}

void TDemographic::setFirstName(const QString &value)
{
    Store(FBase->FFirstName, value);
}

void TDemographic::setMiddleNames(const QString &value)
{
    Store(FBase->FMiddleNames, value);
}

void TDemographic::setFamilyName(const QString &value)
{
    Store(FBase->FFamilyName, value);
}

void TDemographic::setDOB(TDateTime value)
{
    if (FBase->FDOB == value)
        return;
    const TEditBracket edit(*this);
    FBase->FDOB = value;
    // Giving a date also marks it as entered; ClearDOB undoes both together.
    FBase->FDOBEntered = true;
}

void TDemographic::ClearDOB()
{
    // The date and the flag are both tested: an unknown date still marked as entered is a state to
    // clear, not one to skip.
    if (FBase->FDOB == UnknownDate && !FBase->FDOBEntered)
        return;
    const TEditBracket edit(*this);
    FBase->FDOB = UnknownDate;
    FBase->FDOBEntered = false;
}

void TDemographic::setAge(int value)
{
    Store(FBase->FAge, value);
}

void TDemographic::setSex(TSex value)
{
    Store(FBase->FSex, value);
}

void TDemographic::setRace(TPredictedRace value)
{
    Store(FBase->FRace, value);
}

// Like the other setters that take text, this only translates and then calls the typed setter, so
// a text meaning the current value causes no edit.
void TDemographic::setRaceString(const QString &value)
{
    setRace(StringToPredictedRace(value));
}

void TDemographic::setHeight(float value)
{
    // A value no file could hold is refused here, not when the record is saved.
    Store(FBase->FHeight, CheckedSingle(value));
}

void TDemographic::setMeterType(TelvoMeterType value)
{
    if (FBase->FMeterType == value)
        return;
    const TEditBracket edit(*this);
    FBase->FMeterType = value;
    // The solar linearity depends on the meter type, and the main settings do not announce a
    // change of meter. The update runs inside the bracket, so clients told at its end find the
    // solar settings already in line with the new type.
    UpdateSolarInterpretation();
}

void TDemographic::setMeterTypeString(const QString &value)
{
    setMeterType(StringToMeterType(value));
}

void TDemographic::setMeterName(const QString &value)
{
    // Compared with the name that is shown, not the one stored. A non-empty name given under an
    // ordinary meter type is still stored, and shows once the type becomes one of the two "other"
    // types.
    if (MeterName() == value)
        return;
    const TEditBracket edit(*this);
    FBase->FMeterName = value;
}

void TDemographic::setMeterSerialNumber(const QString &value)
{
    Store(FBase->FMeterSerialNumber, value);
}

void TDemographic::setExposure(const QString &value)
{
    Store(FBase->FExposure, value);
}

void TDemographic::setWorkplace(const QString &value)
{
    Store(FBase->FWorkplace, value);
}

void TDemographic::setChosenStartDate(TDateTime value)
{
    Store(FBase->FChosenStartDate, value);
}

void TDemographic::setInstruction(TInstructionType value)
{
    Store(FBase->FInstruction, value);
}

void TDemographic::setHalfScale(T3S value)
{
    Store(FBase->FHalfScale, value);
}

void TDemographic::setConfoundingFactors(TConfoundingfactors value)
{
    Store(FBase->FConfoundingFactors, value);
}

void TDemographic::setConfoundingFactorsString(const QString &value)
{
    setConfoundingFactors(StringToConfoundingFactor(value));
}

void TDemographic::setPosGSReason(TPosGSReason value)
{
    Store(FBase->FPosGSReason, value);
}

void TDemographic::setPosGSReasonString(const QString &value)
{
    setPosGSReason(StringToPosGSReason(value));
}

void TDemographic::setNegGSReason(TNegGSReason value)
{
    Store(FBase->FNegGSReason, value);
}

void TDemographic::setNegGSReasonString(const QString &value)
{
    setNegGSReason(StringToNegGSReason(value));
}

void TDemographic::setInDatabase(bool value)
{
    Store(FBase->FInDatabase, value);
}

void TDemographic::setExtractedFromDatabase(bool value)
{
    Store(FBase->FExtractedFromDatabase, value);
}

void TDemographic::setInEPRDatabase(bool value)
{
    Store(FBase->FInEPRDatabase, value);
}

void TDemographic::setEPRRecordID(int value)
{
    Store(FBase->FEPRRecordID, value);
}

void TDemographic::setInInternetDatabase(bool value)
{
    Store(FBase->FInInternetDatabase, value);
}

void TDemographic::setInternetRecordID(int value)
{
    Store(FBase->FInternetRecordID, value);
}

void TDemographic::setInternetPatientID(int value)
{
    Store(FBase->FInternetPatientID, value);
}

// Bookkeeping of the saves, which no client shows: set without an announcement, so that a save's clients
// hear of it once, as it ends.
void TDemographic::setNewRecordKey(const QString &value)
{
    FBase->FNewRecordKey = value;
}

// Unlike the record key above, the patient detail flags go through Store, so a change of one of
// them is announced to clients.
void TDemographic::setPatientDetailsReadOnlyRecord(bool value)
{
    Store(FBase->FPatientDetailsReadOnlyRecord, value);
}

void TDemographic::setPatientDetailsReadOnlyPatient(bool value)
{
    Store(FBase->FPatientDetailsReadOnlyPatient, value);
}

void TDemographic::setPatientDetailsPatientNodeAvailable(bool value)
{
    Store(FBase->FPatientDetailsPatientNodeAvailable, value);
}

void TDemographic::setPatientDetailsPatientHashCheck(bool value)
{
    Store(FBase->FPatientDetailsPatientHashCheck, value);
}

void TDemographic::setPatientDetailsRecordNodeAvailable(bool value)
{
    Store(FBase->FPatientDetailsRecordNodeAvailable, value);
}

void TDemographic::setPatientDetailsRecordHashCheck(bool value)
{
    Store(FBase->FPatientDetailsRecordHashCheck, value);
}

void TDemographic::setPatientDetailsReadOnlyRecordNodeAvailable(bool value)
{
    Store(FBase->FPatientDetailsReadOnlyRecordNodeAvailable, value);
}

void TDemographic::setPatientDetailsReadOnlyPatientNodeAvailable(bool value)
{
    Store(FBase->FPatientDetailsReadOnlyPatientNodeAvailable, value);
}

void TDemographic::splitAndSetNames(const QString &fullName)
{
    QString first, last, middle;
    // The last name comes before the middle names in this argument list. All are strings, so a
    // wrong order would compile and swap the names.
    SplitFullName(fullName, first, last, middle);
    if (FBase->FFirstName == first && FBase->FMiddleNames == middle && FBase->FFamilyName == last)
        return;
    // Groups the three setters in one edit; their own brackets nest inside it. A setter whose part
    // is unchanged does nothing.
    const TEditBracket edit(*this);
    setFirstName(first);
    setMiddleNames(middle);
    setFamilyName(last);
}

void TDemographic::setPredicteds(TDFReadingType type, float value)
{
    // The value is checked here and the type in the getter below, so a bad argument throws before
    // the edit is opened or anything is stored.
    CheckedSingle(value);
    if (getPredicteds(type) == value)
        return;
    const TEditBracket edit(*this);
    FBase->FPredicteds[TypeIndex(type)] = value;
}

void TDemographic::setLowerLimits(TDFReadingType type, float value)
{
    CheckedSingle(value);
    if (getLowerLimits(type) == value)
        return;
    const TEditBracket edit(*this);
    // In basic mode getLowerLimits still reports 0 after this; the stored limit can then be read
    // only from the field.
    FBase->FLowerReadingLimits[TypeIndex(type)] = value;
}

void TDemographic::setUpperLimits(TDFReadingType type, float value)
{
    CheckedSingle(value);
    if (getUpperLimits(type) == value)
        return;
    const TEditBracket edit(*this);
    FBase->FUpperReadingLimits[TypeIndex(type)] = value;
}

void TDemographic::CalculatePredicteds()
{
    // The inputs are taken once and checked before the first result is stored, so the predicted
    // values all rest on the same sex, age, height and race. There is no bracket around the whole:
    // each value that changes is its own edit, and clients told early can see new values beside
    // old ones. Reading types not named here keep what they had.
    const TPredictedInputs inputs = PredictedInputs();
    ::echeckPredictedData(inputs);
    setPredicteds(ortPEF, calculatePredictedPEFARTPBTS1994(inputs));
    setPredicteds(ortFEV1, calculatePredictedFEV1ARTPBTS1994(inputs));
    setPredicteds(ortFVC, calculatePredictedFVCARTPBTS1994(inputs));
    setPredicteds(ortFEV3, calculatePredictedFEV3Knudson1983(inputs));
    setPredicteds(ortFEF50, calculatePredictedFEF50Knudson1983(inputs));
    setPredicteds(ortFEF75, calculatePredictedFEF75Knudson1983(inputs));
    setPredicteds(ortFEF2575, calculatePredictedFEF2575Knudson1983(inputs));
}

// TDemographicContainer

TDemographicContainer::TDemographicContainer()
    : TJarnContainerListObjectOf(std::make_unique<TBaseDemographic>())
{
    // The base cannot do this wiring itself, because the editable view exists only once the
    // container has been built around it. Each list gets the header as its parent.
    TDemographic *header = Editable();
    TBaseDemographic &base = *Base();
    for (TJarnStringListContainer *list :
         {base.FJobs.get(), base.FTreatments.get(), base.FDevSets.get(), base.FSupplementalInformation.get()})
        list->Editable()->setParentAccessListObject(header);
    base.FAgents->Editable()->setParentAccessListObject(header);
    base.FCustomTimelines->Editable()->setParentAccessListObject(header);
    // This is the second client of the main settings; the base registered its own to pass changes
    // on to the header's notifier.
    base.FInterpretation->Editable()->RegisterClient(InterpretationClient());
    // The base gave the main settings their starting values before this client was registered, so
    // the solar settings have missed them and are filled once by hand.
    header->UpdateSolarInterpretation();
}

TDemographicContainer::~TDemographicContainer()
{
    // The views go before the base, whose settings still announce their freeing.
    Base()->FInterpretation->Editable()->UnRegisterClient(InterpretationClient());
}

// Used for both registering and unregistering, so the two name the same method on the same view
// and the registration can be found again.
TListNotificationFunction TDemographicContainer::InterpretationClient() const
{
    return TListNotificationFunction::Of<&TDemographic::InterpretationChanged>(Editable());
}
