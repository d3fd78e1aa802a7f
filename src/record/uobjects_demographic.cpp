#include "uobjects_demographic.h"

#include "strings_text.h"
#include "telvoconstants_options.h"
#include "uiusermessageprocessor.h"
#include "xmlvalues.h"

namespace {

// The normal limits are hidden in basic mode, which is always in force in this build.
bool LimitsHidden()
{
    return TelvoOptions().checkUIModeAtMost(uimBasic);
}

size_t TypeIndex(TDFReadingType type)
{
    if (type < 0 || type >= ReadingTypeCount)
        throw ERangeError(QStringLiteral("Range check error"));
    return static_cast<size_t>(type);
}

// Children of "predicteds" and of the limits are named by the reading type's lower-cased name.
QByteArray ReadingTypeNodeName(int type)
{
    return ReadingTypeInfo(static_cast<TDFReadingType>(type)).Name.toLower().toUtf8();
}

void WriteReadingTypeValues(pugi::xml_node parent, const char *name, const TReadingTypeValues &values)
{
    pugi::xml_node element = NodeNew(parent, name);
    for (int type = 0; type < ReadingTypeCount; ++type)
        if (values[static_cast<size_t>(type)] != 0)
            WriteFloat(element, ReadingTypeNodeName(type).constData(), values[static_cast<size_t>(type)]);
}

template <class Setter> void ReadReadingTypeValues(const pugi::xml_node &element, Setter set)
{
    if (!element)
        return;
    for (int type = 0; type < ReadingTypeCount; ++type)
        if (pugi::xml_node child = NodeByName(element, QString::fromUtf8(ReadingTypeNodeName(type))))
            set(static_cast<TDFReadingType>(type), static_cast<float>(ValueAsFloat(child)));
}

} // namespace

// TBaseDemographic

TBaseDemographic::TBaseDemographic() : FNotifier(std::make_unique<TNotifier>()) {}

TBaseDemographic::~TBaseDemographic() = default;

// TDemographicReadOnly

void TDemographicReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    const TDemographicReadOnly &from = CheckedCast<TDemographicReadOnly>(source);
    const TBaseDemographic &s = *from.FBase;
    TBaseDemographic &d = *FBase;
    d.FDIFFileVersion = s.FDIFFileVersion;
    d.FTXFFileVersion = s.FTXFFileVersion;
    d.FID = s.FID;
    d.FFirstName = s.FFirstName;
    d.FMiddleNames = s.FMiddleNames;
    d.FFamilyName = s.FFamilyName;
    d.FMeterType = s.FMeterType;
    d.FDOB = s.FDOB;
    d.FDOBEntered = s.FDOBEntered;
    d.FAge = s.FAge;
    d.FHeight = s.FHeight;
    d.FSex = s.FSex;
    d.FRace = s.FRace;
    d.FMeterName = from.MeterName();
    d.FWorkplace = s.FWorkplace;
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
    d.FPatientDetailsReadOnlyRecord = from.PatientDetailsReadOnlyRecord();
    d.FPatientDetailsReadOnlyPatient = from.PatientDetailsReadOnlyPatient();
    d.FPatientDetailsPatientNodeAvailable = from.PatientDetailsPatientNodeAvailable();
    d.FPatientDetailsPatientHashCheck = from.PatientDetailsPatientHashCheck();
    d.FPatientDetailsRecordNodeAvailable = from.PatientDetailsRecordNodeAvailable();
    d.FPatientDetailsRecordHashCheck = from.PatientDetailsRecordHashCheck();
    d.FPatientDetailsReadOnlyRecordNodeAvailable = from.PatientDetailsReadOnlyRecordNodeAvailable();
    d.FPatientDetailsReadOnlyPatientNodeAvailable = from.PatientDetailsReadOnlyPatientNodeAvailable();
    d.FPredicteds = s.FPredicteds;
    d.FLowerReadingLimits = s.FLowerReadingLimits;
    d.FUpperReadingLimits = s.FUpperReadingLimits;
}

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
           a.FInstruction == b.FInstruction && a.FExposure == b.FExposure && a.FInDatabase == b.FInDatabase &&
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
           a.FPredicteds == b.FPredicteds && a.FLowerReadingLimits == b.FLowerReadingLimits &&
           a.FUpperReadingLimits == b.FUpperReadingLimits;
}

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

TDFReadingType TDemographicReadOnly::ReadingType() const
{
    return ortPEF;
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
    return {FBase->FSex, FBase->FAge, FBase->FHeight, FBase->FRace};
}

bool TDemographicReadOnly::checkPredictedData() const
{
    return ::checkPredictedData(PredictedInputs());
}

void TDemographicReadOnly::echeckPredictedData() const
{
    ::echeckPredictedData(PredictedInputs());
}

void TDemographicReadOnly::AddNodes(pugi::xml_node demographic) const
{
    const auto writeText = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            WriteString(demographic, name, value);
    };
    const TBaseDemographic &b = *FBase;
    writeText("patientid", b.FID);
    writeText("firstname", b.FFirstName);
    writeText("middlenames", b.FMiddleNames);
    writeText("familyname", b.FFamilyName);
    if (b.FDOBEntered)
        WriteDateTime(demographic, "dob", b.FDOB);
    if (b.FAge != 0)
        WriteInteger(demographic, "age", b.FAge);
    if (b.FSex != tsUnknown)
        WriteString(demographic, "sex", SexString());
    if (b.FRace != orUnknown)
        WriteString(demographic, "race", RaceString());
    if (b.FHeight != 0)
        WriteFloat(demographic, "height", b.FHeight);
    if (b.FMeterType != omUnknown)
        WriteString(demographic, "metertype", MeterTypeName());
    writeText("metername", MeterName());
    writeText("meterserialnumber", b.FMeterSerialNumber);
    writeText("exposure", b.FExposure);
    writeText("workplace", b.FWorkplace);
    if (b.FInstruction != itUnknown)
        WriteString(demographic, "instruction", InstructionTypeToString(b.FInstruction));
    if (b.FConfoundingFactors != cfNotChecked)
        WriteString(demographic, "confoundingfactors", ConfoundingFactorsString());
    if (b.FPosGSReason != pgsNot)
        WriteString(demographic, "posgs", PosGSReasonString());
    if (b.FNegGSReason != ngsNot)
        WriteString(demographic, "neggs", NegGSReasonString());
    if (b.FHalfScale != tsNo)
        WriteString(demographic, "halfscale", T3SToXMLText(b.FHalfScale));
    WriteBool(demographic, "ineprdatabase", b.FInEPRDatabase);
    if (b.FEPRRecordID != 0)
        WriteInteger(demographic, "eprrecordid", b.FEPRRecordID);
    WriteBool(demographic, "ininternetdatabase", b.FInInternetDatabase);
    if (b.FInternetRecordID != -1)
        WriteInteger(demographic, "internetrecordid", b.FInternetRecordID);
    if (b.FInternetPatientID != -1)
        WriteInteger(demographic, "internetpatientid", b.FInternetPatientID);
    WriteReadingTypeValues(demographic, "predicteds", b.FPredicteds);
    // Through the limit getters, which answer 0 in basic mode: both stay empty then.
    TReadingTypeValues lower{}, upper{};
    for (int type = 0; type < ReadingTypeCount; ++type) {
        lower[static_cast<size_t>(type)] = getLowerLimits(static_cast<TDFReadingType>(type));
        upper[static_cast<size_t>(type)] = getUpperLimits(static_cast<TDFReadingType>(type));
    }
    pugi::xml_node limits = NodeNew(demographic, "normalreadinglimits");
    WriteReadingTypeValues(limits, "upper", upper);
    WriteReadingTypeValues(limits, "lower", lower);
}

// TDemographic

template <class F> void TDemographic::Edit(F change)
{
    StartEdit();
    try {
        change();
    } catch (...) {
        EndEdit();
        throw;
    }
    EndEdit();
}

template <class T> void TDemographic::Store(T &field, const T &value)
{
    if (field == value)
        return;
    Edit([&] { field = value; });
}

void TDemographic::EndEdit()
{
    TDemographicReadOnly::EndEdit();
    Notifier()->NotifyClients(lntEdit);
}

void TDemographic::Copy(const TDemographicReadOnly &source)
{
    Edit([&] { AssignFrom(source); });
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
    Edit([&] {
        FBase->FDOB = value;
        FBase->FDOBEntered = true;
    });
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

void TDemographic::setRaceString(const QString &value)
{
    setRace(StringToPredictedRace(value));
}

void TDemographic::setHeight(float value)
{
    Store(FBase->FHeight, value);
}

void TDemographic::setMeterType(TelvoMeterType value)
{
    Store(FBase->FMeterType, value);
}

void TDemographic::setMeterTypeString(const QString &value)
{
    setMeterType(StringToMeterType(value));
}

void TDemographic::setMeterName(const QString &value)
{
    if (MeterName() == value)
        return;
    Edit([&] { FBase->FMeterName = value; });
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
    SplitFullName(fullName, first, last, middle);
    if (FBase->FFirstName == first && FBase->FMiddleNames == middle && FBase->FFamilyName == last)
        return;
    Edit([&] {
        setFirstName(first);
        setMiddleNames(middle);
        setFamilyName(last);
    });
}

void TDemographic::setPredicteds(TDFReadingType type, float value)
{
    if (getPredicteds(type) != value)
        Edit([&] { FBase->FPredicteds[TypeIndex(type)] = value; });
}

void TDemographic::setLowerLimits(TDFReadingType type, float value)
{
    if (getLowerLimits(type) != value)
        Edit([&] { FBase->FLowerReadingLimits[TypeIndex(type)] = value; });
}

void TDemographic::setUpperLimits(TDFReadingType type, float value)
{
    if (getUpperLimits(type) != value)
        Edit([&] { FBase->FUpperReadingLimits[TypeIndex(type)] = value; });
}

void TDemographic::CalculatePredicteds()
{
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

void TDemographic::ReadFromXML(const pugi::xml_node &demographic, IProcessUserMessage * /*sink*/)
{
    const auto child = [&](const char *name) { return NodeByName(demographic, QString::fromLatin1(name)); };
    const auto readText = [&](const char *name, void (TDemographic::*set)(const QString &)) {
        if (pugi::xml_node node = child(name))
            (this->*set)(ValueAsString(node));
    };
    readText("patientid", &TDemographic::setID);
    readText("firstname", &TDemographic::setFirstName);
    readText("middlenames", &TDemographic::setMiddleNames);
    readText("familyname", &TDemographic::setFamilyName);
    if (pugi::xml_node node = child("dob"))
        setDOB(ValueAsDateTime(node));
    if (pugi::xml_node node = child("age"))
        setAge(ValueAsInteger(node));
    if (pugi::xml_node node = child("sex"))
        setSex(StringToSex(ValueAsString(node), QStringLiteral("Unknown"), QStringLiteral("Male"),
                           QStringLiteral("Female"), QStringLiteral("Various")));
    readText("race", &TDemographic::setRaceString);
    if (pugi::xml_node node = child("height"))
        setHeight(static_cast<float>(ValueAsFloat(node)));
    readText("metertype", &TDemographic::setMeterTypeString);
    readText("metername", &TDemographic::setMeterName);
    readText("meterserialnumber", &TDemographic::setMeterSerialNumber);
    readText("exposure", &TDemographic::setExposure);
    readText("workplace", &TDemographic::setWorkplace);
    if (pugi::xml_node node = child("instruction"))
        setInstruction(StringToInstructionType(ValueAsString(node)));
    readText("confoundingfactors", &TDemographic::setConfoundingFactorsString);
    readText("PosGS", &TDemographic::setPosGSReasonString);
    readText("NegGS", &TDemographic::setNegGSReasonString);
    if (pugi::xml_node node = child("halfscale"))
        setHalfScale(XMLTextToT3S(ValueAsString(node)));
    // Nothing writes this node; it is taken as it is, without an announcement.
    if (pugi::xml_node node = child("extractedfromdatabase"))
        FBase->FExtractedFromDatabase = ValueAsBool(node);
    if (pugi::xml_node node = child("ineprdatabase"))
        setInEPRDatabase(ValueAsBool(node));
    if (pugi::xml_node node = child("eprrecordid"))
        setEPRRecordID(ValueAsInteger(node));
    if (pugi::xml_node node = child("ininternetdatabase"))
        setInInternetDatabase(ValueAsBool(node));
    // 0 is not a server identity: it stands for none.
    const auto readIdentity = [&](const char *name, void (TDemographic::*set)(int)) {
        if (pugi::xml_node node = child(name)) {
            const int id = ValueAsInteger(node);
            (this->*set)(id == 0 ? -1 : id);
        }
    };
    readIdentity("internetrecordid", &TDemographic::setInternetRecordID);
    readIdentity("internetpatientid", &TDemographic::setInternetPatientID);
    ReadReadingTypeValues(child("predicteds"),
                          [&](TDFReadingType type, float value) { setPredicteds(type, value); });
    if (pugi::xml_node limits = child("normalreadinglimits")) {
        ReadReadingTypeValues(NodeByName(limits, QStringLiteral("upper")),
                              [&](TDFReadingType type, float value) { setUpperLimits(type, value); });
        ReadReadingTypeValues(NodeByName(limits, QStringLiteral("lower")),
                              [&](TDFReadingType type, float value) { setLowerLimits(type, value); });
    }
}

// TDemographicContainer

TDemographicContainer::TDemographicContainer()
    : TJarnContainerListObjectOf(std::make_unique<TBaseDemographic>())
{
}
