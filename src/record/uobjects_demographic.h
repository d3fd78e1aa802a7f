#pragma once
// The demographic header of a record: who the patient is, the meter, the predicted values and normal
// limits of each reading type, the two interpretation settings sets, the patient's jobs, treatments,
// device sets, agents and custom timelines, supplemental name=value information, the record's
// identities in the local database, the EPR and the record server, and the flags that mirror the
// personal-details file. A base, a read-only view, an editable view and a container; every change
// made through the editable view, its lists or its main settings is announced on the header's
// notifier, which the record hears.

#include "foundation/jarnlists.h"
#include "foundation/jarnlists_strings.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"
#include "record/uobjects_agents.h"
#include "record/uobjects_customtimelines.h"
#include "record/uobjects_interpretation.h"
#include "record/uobjects_predicteds.h"

#include <array>
#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;
class TTextFile;

using TReadingTypeValues = std::array<float, ReadingTypeCount>;

class TBaseDemographic : public TJarnBaseListObject
{
public:
    TBaseDemographic();
    ~TBaseDemographic() override;

    std::unique_ptr<TNotifier> FNotifier;
    int FDIFFileVersion = 2;
    int FTXFFileVersion = 0;
    QString FID;
    QString FFirstName;
    QString FFamilyName;
    QString FMiddleNames;
    TDateTime FDOB = UnknownDate;
    bool FDOBEntered = false;
    int FAge = 0;
    TSex FSex = tsUnknown;
    TPredictedRace FRace = orUnknown;
    float FHeight = 0;
    TelvoMeterType FMeterType = omUnknown;
    QString FMeterName;
    QString FExposure;
    QString FWorkplace;
    // The day chosen for the record to start on before it has readings; 0 when none was chosen.
    TDateTime FChosenStartDate = 0;
    T3S FHalfScale = tsNo;
    bool FInDatabase = false;
    bool FExtractedFromDatabase = false;
    bool FInEPRDatabase = false;
    int FEPRRecordID = 0;
    bool FInInternetDatabase = false;
    int FInternetRecordID = -1;
    int FInternetPatientID = -1;
    // Made by the program for a record not yet on the server, and sent with each of its saves until the
    // server gives it an id: a server that knows it stores the record once however often it comes. It
    // belongs to the open record alone: a copy, a record file or an export made of the record is another
    // record, which would replace this one on the server if it carried the key.
    QString FNewRecordKey;
    TReadingTypeValues FPredicteds{};
    TInstructionType FInstruction = itUnknown;
    TConfoundingfactors FConfoundingFactors = cfNotChecked;
    TPosGSReason FPosGSReason = pgsNot;
    TNegGSReason FNegGSReason = ngsNot;
    QString FMeterSerialNumber;
    TReadingTypeValues FLowerReadingLimits{};
    TReadingTypeValues FUpperReadingLimits{};
    bool FPatientDetailsReadOnlyRecord = false;
    bool FPatientDetailsReadOnlyPatient = false;
    bool FPatientDetailsPatientNodeAvailable = false;
    bool FPatientDetailsPatientHashCheck = false;
    bool FPatientDetailsRecordNodeAvailable = false;
    bool FPatientDetailsRecordHashCheck = false;
    bool FPatientDetailsReadOnlyRecordNodeAvailable = false;
    bool FPatientDetailsReadOnlyPatientNodeAvailable = false;
    std::unique_ptr<TJarnStringListContainer> FJobs; // each job's object is its exposed flag
    std::unique_ptr<TJarnStringListContainer> FTreatments;
    std::unique_ptr<TTelvoAgentListContainer> FAgents;
    std::unique_ptr<TJarnStringListContainer> FDevSets;
    std::unique_ptr<TJarnStringListContainer> FSupplementalInformation; // name=value pairs
    std::unique_ptr<TCustomTimelineListContainer> FCustomTimelines;
    // The user's settings, and the solar set derived from them after every change.
    std::unique_ptr<TInterpretationContainer> FInterpretation;
    std::unique_ptr<TInterpretationContainer> FSolarInterpretation;

private:
    TListNotificationFunction Propagation() const;
};

class TDemographicReadOnly : public TJarnAccessListObject
{
public:
    explicit TDemographicReadOnly(TBaseDemographic *base) : FBase(base) {}

    // Copies every stored value of the source, without setters or notifications; the new-record key stays
    // this header's own, and is not compared either.
    void AssignFrom(const TJarnAccessListObject &source) override;
    bool EqualTo(const TDemographicReadOnly &other) const;

    const QString &ID() const { return FBase->FID; }
    const QString &FirstName() const { return FBase->FFirstName; }
    const QString &MiddleNames() const { return FBase->FMiddleNames; }
    const QString &FamilyName() const { return FBase->FFamilyName; }
    TDateTime DOB() const { return FBase->FDOB; }
    bool DOBEntered() const { return FBase->FDOBEntered; }
    int Age() const { return FBase->FAge; }
    TSex Sex() const { return FBase->FSex; }
    TPredictedRace Race() const { return FBase->FRace; }
    float Height() const { return FBase->FHeight; }
    TelvoMeterType MeterType() const { return FBase->FMeterType; }
    const QString &MeterSerialNumber() const { return FBase->FMeterSerialNumber; }
    const QString &Exposure() const { return FBase->FExposure; }
    const QString &Workplace() const { return FBase->FWorkplace; }
    TDateTime ChosenStartDate() const { return FBase->FChosenStartDate; }
    TInstructionType Instruction() const { return FBase->FInstruction; }
    T3S HalfScale() const { return FBase->FHalfScale; }
    bool InDatabase() const { return FBase->FInDatabase; }
    bool ExtractedFromDatabase() const { return FBase->FExtractedFromDatabase; }
    bool InEPRDatabase() const { return FBase->FInEPRDatabase; }
    int EPRRecordID() const { return FBase->FEPRRecordID; }
    bool InInternetDatabase() const { return FBase->FInInternetDatabase; }
    int InternetRecordID() const { return FBase->FInternetRecordID; }
    int InternetPatientID() const { return FBase->FInternetPatientID; }
    const QString &NewRecordKey() const { return FBase->FNewRecordKey; }
    TConfoundingfactors ConfoundingFactors() const { return FBase->FConfoundingFactors; }
    TPosGSReason PosGSReason() const { return FBase->FPosGSReason; }
    TNegGSReason NegGSReason() const { return FBase->FNegGSReason; }
    int DIFFileVersion() const { return FBase->FDIFFileVersion; }
    int TXFFileVersion() const { return FBase->FTXFFileVersion; }

    bool PatientDetailsReadOnlyRecord() const { return FBase->FPatientDetailsReadOnlyRecord; }
    bool PatientDetailsReadOnlyPatient() const { return FBase->FPatientDetailsReadOnlyPatient; }
    bool PatientDetailsPatientNodeAvailable() const { return FBase->FPatientDetailsPatientNodeAvailable; }
    // The hash checks always answer true, whatever is stored.
    bool PatientDetailsPatientHashCheck() const { return true; }
    bool PatientDetailsRecordNodeAvailable() const { return FBase->FPatientDetailsRecordNodeAvailable; }
    bool PatientDetailsRecordHashCheck() const { return true; }
    bool PatientDetailsReadOnlyRecordNodeAvailable() const
    {
        return FBase->FPatientDetailsReadOnlyRecordNodeAvailable;
    }
    bool PatientDetailsReadOnlyPatientNodeAvailable() const
    {
        return FBase->FPatientDetailsReadOnlyPatientNodeAvailable;
    }

    // First, middle and family name, trimmed, joined by single blanks.
    QString PatientName() const;
    QString SexString() const;
    QString RaceString() const;
    QString MeterTypeName() const;
    // The stored name only for the two "other" meter types; otherwise empty (the name is kept).
    QString MeterName() const;
    QString ConfoundingFactorsString() const;
    QString PosGSReasonString() const;
    QString NegGSReasonString() const;
    T3S IsMeterLinear() const;

    // The reading type of the record's settings; basic mode forces PEF.
    TDFReadingType ReadingType() const;
    QString ReadingTypeDescription() const;
    QString ReadingTypeTitle() const;
    QString ReadingTypeTitleShort() const;
    QString ReadingTypeUnits() const;
    float ReadingTypeMajorUnit() const;
    TDFReadingEntryType ReadingTypeEntryType() const;
    bool ReadingTypeX10Entry() const;
    int ReadingTypeNumPrefMultiplier() const;
    QString ReadingTypeOnesNumPrefTitle() const;
    QString ReadingTypeTensNumPrefTitle() const;
    QString ReadingTypeFormat() const;
    static QString ReadingTypeFormats(TDFReadingType type);
    static QString FormatForReadingTypes(TDFReadingType type, long double value);
    QString FormatForReadingType(long double value) const;

    // Types beyond the ten raise ERangeError. The limits answer 0 in basic mode.
    float getPredicteds(TDFReadingType type) const;
    QString getPredictedsText(TDFReadingType type) const;
    float getLowerLimits(TDFReadingType type) const;
    float getUpperLimits(TDFReadingType type) const;
    float Predicted() const { return getPredicteds(ReadingType()); }
    QString PredictedText() const { return getPredictedsText(ReadingType()); }
    float LowerLimit() const { return getLowerLimits(ReadingType()); }
    float UpperLimit() const { return getUpperLimits(ReadingType()); }

    TPredictedInputs PredictedInputs() const;
    bool checkPredictedData() const;
    void echeckPredictedData() const;

    const TJarnStringListReadOnly *JobsReadOnly() const { return FBase->FJobs->Locked(); }
    const TJarnStringListReadOnly *Jobs() const { return JobsReadOnly(); }
    const TJarnStringListReadOnly *TreatmentsReadOnly() const { return FBase->FTreatments->Locked(); }
    const TJarnStringListReadOnly *Treatments() const { return TreatmentsReadOnly(); }
    const TJarnStringListReadOnly *DevSetsReadOnly() const { return FBase->FDevSets->Locked(); }
    const TJarnStringListReadOnly *DevSets() const { return DevSetsReadOnly(); }
    const TJarnStringListReadOnly *SupplementalInformationReadOnly() const
    {
        return FBase->FSupplementalInformation->Locked();
    }
    const TJarnStringListReadOnly *SupplementalInformation() const
    {
        return SupplementalInformationReadOnly();
    }
    const TTelvoAgentListReadOnly *AgentsReadOnly() const { return FBase->FAgents->Locked(); }
    const TTelvoAgentListReadOnly *Agents() const { return AgentsReadOnly(); }
    const TCustomTimelineListReadOnly *CustomTimelinesReadOnly() const
    {
        return FBase->FCustomTimelines->Locked();
    }
    const TCustomTimelineListReadOnly *CustomTimelines() const { return CustomTimelinesReadOnly(); }

    // The user's settings, with the basic-mode override applied first: PEF, linear, marked readings
    // excluded and no 2-5-2 step, stored without any announcement.
    const TInterpretationReadOnly *Interpretation() const;
    // The derived set: the main set with every filter off, every exposure included and the meter's
    // own linearity. No override.
    const TInterpretationReadOnly *SolarInterpretation() const
    {
        return FBase->FSolarInterpretation->Locked();
    }
    // Day off, Linear as the meter, the 2-5-2 step, curbs and trims off, and every exposure of the
    // settings included and described as the solar set's exposure at its position.
    bool IsSolarInterpretation(const TInterpretationReadOnly &settings) const;
    bool IsSolarInterpretation() const { return IsSolarInterpretation(*Interpretation()); }
    // The list takes this header's work exposures, keeping its own flag and colour for every
    // description it already had (ignoring case).
    void UpdateMyExposurelist(TWorkExposureListContainer &list) const;

    // Appends the header's children to the demographic element of a record document; never the new-record
    // key, which only the record's saves to the server and its backup carry (TSpirometryRecordSaveable).
    void AddNodes(pugi::xml_node demographic) const;

    // The older format. The header line of the readings file from the ID on: the ID in a field of 15
    // characters, the predicted PEF as a whole number, "0" and the patient's name. An ID longer than
    // its field raises, as the file could not give it back.
    void SaveToTDF(TTextFile &f) const;
    // The day file's SPECIAL block, without its first and last lines; the file name is written for
    // information only.
    void SaveSpecialToDIF(TTextFile &f, const QString &filename) const;
    // One block per supplemental entry, in list order.
    void SaveSupplementalInformationToDIF(TTextFile &f) const;

protected:
    void ApplyBasicModeInterpretation() const;

protected:
    TBaseDemographic *FBase;
};

class TDemographic : public TDemographicReadOnly
{
public:
    using TDemographicReadOnly::TDemographicReadOnly;

    // Announces the edit on the header's notifier after the bracket closes.
    void EndEdit() override;
    TNotifier *Notifier() const { return FBase->FNotifier.get(); }
    // StartEdit, AssignFrom, EndEdit.
    void Copy(const TDemographicReadOnly &source);

    // Each stores only a changed value, inside an edit bracket.
    void setID(const QString &value);
    void setFirstName(const QString &value);
    void setMiddleNames(const QString &value);
    void setFamilyName(const QString &value);
    // Also marks the date of birth as entered.
    void setDOB(TDateTime value);
    // Back to no date of birth: the unknown date, not entered.
    void ClearDOB();
    void setAge(int value);
    void setSex(TSex value);
    void setRace(TPredictedRace value);
    void setRaceString(const QString &value);
    void setHeight(float value);
    void setMeterType(TelvoMeterType value);
    void setMeterTypeString(const QString &value);
    void setMeterName(const QString &value);
    void setMeterSerialNumber(const QString &value);
    void setExposure(const QString &value);
    void setWorkplace(const QString &value);
    void setChosenStartDate(TDateTime value);
    void setInstruction(TInstructionType value);
    void setHalfScale(T3S value);
    void setConfoundingFactors(TConfoundingfactors value);
    void setConfoundingFactorsString(const QString &value);
    void setPosGSReason(TPosGSReason value);
    void setPosGSReasonString(const QString &value);
    void setNegGSReason(TNegGSReason value);
    void setNegGSReasonString(const QString &value);
    void setInDatabase(bool value);
    void setExtractedFromDatabase(bool value);
    void setInEPRDatabase(bool value);
    void setEPRRecordID(int value);
    void setInInternetDatabase(bool value);
    void setInternetRecordID(int value);
    void setInternetPatientID(int value);
    void setNewRecordKey(const QString &value);
    void setPatientDetailsReadOnlyRecord(bool value);
    void setPatientDetailsReadOnlyPatient(bool value);
    void setPatientDetailsPatientNodeAvailable(bool value);
    void setPatientDetailsPatientHashCheck(bool value);
    void setPatientDetailsRecordNodeAvailable(bool value);
    void setPatientDetailsRecordHashCheck(bool value);
    void setPatientDetailsReadOnlyRecordNodeAvailable(bool value);
    void setPatientDetailsReadOnlyPatientNodeAvailable(bool value);

    // Splits into first word, last word and the words between, stored in one bracket.
    void splitAndSetNames(const QString &fullName);

    // Compared with the getters (limits read 0 in basic mode), stored only when different.
    void setPredicteds(TDFReadingType type, float value);
    void setLowerLimits(TDFReadingType type, float value);
    void setUpperLimits(TDFReadingType type, float value);
    // Fills PEF, FEV1, FVC, FEV3, FEF50, FEF75 and FEF25-75 from the reference equations; raises,
    // storing nothing, when age, sex or height is missing.
    void CalculatePredicteds();

    // The editable lists; every change of them is an edit of the header.
    TJarnStringList *Jobs() const { return FBase->FJobs->Editable(); }
    TJarnStringList *Treatments() const { return FBase->FTreatments->Editable(); }
    TJarnStringList *DevSets() const { return FBase->FDevSets->Editable(); }
    TJarnStringList *SupplementalInformation() const { return FBase->FSupplementalInformation->Editable(); }
    TTelvoAgentList *Agents() const { return FBase->FAgents->Editable(); }
    TTelvoAgentListContainer *AgentsContainer() const { return FBase->FAgents.get(); }
    TCustomTimelineList *CustomTimelines() const { return FBase->FCustomTimelines->Editable(); }
    // The editable main settings, after the basic-mode override.
    TInterpretation *Interpretation() const;

    // Nothing when the settings are equal; otherwise one batch announcement.
    void setInterpretation(const TInterpretationReadOnly &settings);
    void setInterpretationKeepWorkExposures(const TInterpretationReadOnly &settings);
    // Replaces the supplemental information by the given name=value list.
    void setSupplementalInformation(const TJarnStringListReadOnly &list);
    void AddSupplementalInfo(const QString &text);

    // A text already in the list (exactly) is refused with the notice '"<text>" is already entered.'
    void AddJob(const QString &text);
    void AddTreatment(const QString &text);
    void AddDevSet(const QString &text);
    void RenameJob(int index, const QString &text);
    void RenameTreatment(int index, const QString &text);
    void RenameDevSet(int index, const QString &text);
    void DeleteJob(int index);
    void DeleteTreatment(int index);
    void DeleteDevSet(int index);
    void DeleteJobs();
    void DeleteTreatments();
    void DeleteDevSets();
    // An agent of that name already present is refused with the notice.
    void AddAgent(const QString &name);
    void DeleteAgent(int index);
    void DeleteAgents();
    // A description already present, ignoring case, is refused with the notice.
    void AddWorkExposure(const QString &description, bool included, TColor colour);
    void RenameWorkExposure(int index, const QString &description, TColor colour);
    // Takes the flag and colour of each exposure of a list with the same descriptions in the same
    // order; raises "Incompatible Work Exposure lists - ..." otherwise.
    void UpdateYourExposureList(const TWorkExposureListReadOnly &list);

    // Reads the children of a demographic element; problems go to the sink, bad values raise.
    void ReadFromXML(const pugi::xml_node &demographic, IProcessUserMessage &sink);

    // The older format. Reads the whole header line of a readings file, its two dates included,
    // never beyond its end; dates that cannot be read are reported and the rest is still read.
    bool ReadHeaderFromTDF(TTextFile &f, IProcessUserMessage &sink);
    // What the SPECIAL tags read so far say about the tags that follow them.
    struct TDIFSpecialState
    {
        bool LastAgentAdded = false; // the last "AGENTS:" line gave an agent
        bool LastJobAdded = false;
        bool AnyWorkExposure = false;
    };
    // Reads the value of one tag of the SPECIAL block from the rest of its line, and the rest of the
    // line. Answers false, reading nothing, for a tag that is not the header's. A value that cannot
    // be read raises.
    bool ReadSpecialFromDIF(TTextFile &f, const QString &tag, TDIFSpecialState &state,
                            IProcessUserMessage &sink);
    // Reads one block, just after its "SUPPINFOSTART:" line, and adds its entry.
    void ReadSupplementalInformationFromDIF(TTextFile &f);
    // The version of the day file the header was read from or written to; a plain store.
    void setDIFFileVersion(int value) { FBase->FDIFFileVersion = value; }

    // The main settings changed: the solar set follows.
    void InterpretationChanged(TListNotificationType type);
    void UpdateSolarInterpretation();

private:
    template <class T> void Store(T &field, const T &value);
    void AddUnique(TJarnStringList &list, const QString &text);
    void RenameUnique(TJarnStringList &list, int index, const QString &text);
    void ReadStringLists(const pugi::xml_node &demographic, IProcessUserMessage &sink);
};

class TDemographicContainer
    : public TJarnContainerListObjectOf<TBaseDemographic, TDemographicReadOnly, TDemographic>
{
public:
    TDemographicContainer();
    ~TDemographicContainer() override;

private:
    TListNotificationFunction InterpretationClient() const;
};

// '"<text>" is already entered.'
QString AlreadyEnteredMessage(const QString &text);
