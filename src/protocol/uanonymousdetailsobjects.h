#pragma once
// One patient's anonymous clinical and audit details: what surveillance and audit schemes need to
// know about the patient without learning who the patient is. They live on the record server beside
// the patient, never in a record file, and travel as a small XML document (root "anonymousdetails").
//
// A base, a read-only view, an editable view and a container, as every data object. The patient's
// jobs and agents are part of the details: a change to either is an edit of the details and is
// announced to their clients. The three lists gathered from the patient's records have no parent:
// changing them announces nothing.

#include "foundation/jarnlists.h"
#include "foundation/jarnlists_strings.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"
#include "record/uobjects_agents.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;

// By which clinic visit a guideline step was done.
enum TAuditTimeline
{
    atnotsure,
    atByVisit1,
    atByVisit2,
    atByVisit3,
    atAfterVisit3
};

// "Not sure", "By Visit 1", ... "After Visit 3"; a value outside the five raises ERangeError.
QString AuditTimelineToString(TAuditTimeline value);
// Compared ignoring letter case; a text that is none of the five gives atnotsure.
TAuditTimeline StringToAuditTimeline(const QString &text);
// Clears the list and adds the five texts in value order.
void GetAuditTimelineStrings(QStringList &strings);

// The version the details document is written with; a greater one comes from a newer program.
constexpr int AnonymousDetailsVersion = 3;

// Every single value of the details, with its default. Two sets are equal when every value is
// (texts letter case included, the date exactly).
struct TAnonymousDetailsValues
{
    int32_t DatabasePatientID = -1; // the record server's patient id; -1 for none
    TelvoSmoking Smoking = smkUnknown;
    T4S Atopy = t4sNotSure;
    T4S PreExistingAsthma = t4sNotSure;
    T4S ImprovingWeekends = t4sNotSure;
    T4S ImprovingHolidays = t4sNotSure;
    QString SubsequentHistory;
    QString PD20AtWork; // as typed
    QString PD20AwayFromWork;
    TDateTime FirstExposure = UnknownDate;
    QString NotificationRegion;
    T4S OAMoreLikelyThanNot = t4sNotSure;
    TAuditTimeline OccupationHistory = atnotsure;
    TAuditTimeline FEV1FVC = atnotsure;
    TAuditTimeline SerialPEFs = atnotsure;
    TAuditTimeline SpecificIgE = atnotsure;
    TAuditTimeline EmploymentAdvice = atnotsure;
    TAuditTimeline CompensationAdvice = atnotsure;
    QString Workplace;

    bool operator==(const TAnonymousDetailsValues &other) const = default;
};

class TBaseAnonymousPatientDetails : public TJarnBaseListObject
{
public:
    TBaseAnonymousPatientDetails();

    std::unique_ptr<TNotifier> FNotifier;
    TAnonymousDetailsValues FValues;
    // Each job's and each record workplace's object is its exposed flag.
    std::unique_ptr<TJarnStringListContainer> FJobs;
    std::unique_ptr<TTelvoAgentListContainer> FAgents;
    std::unique_ptr<TJarnStringListContainer> FRecordWorkplaces;
    std::unique_ptr<TJarnStringListContainer> FRecordJobs;
    std::unique_ptr<TTelvoAgentListContainer> FRecordAgents;
};

class TAnonymousPatientDetailsReadOnly : public TJarnAccessListObject
{
public:
    explicit TAnonymousPatientDetailsReadOnly(TBaseAnonymousPatientDetails *base) : FBase(base) {}

    // Copies every value and the five lists' content, without an edit bracket of its own.
    void AssignFrom(const TJarnAccessListObject &source) override;
    // Every value equal and the five lists equal by content.
    bool EqualTo(const TAnonymousPatientDetailsReadOnly &other) const;
    // Writes the details as children of a "patient" element: only the values that differ from their
    // defaults, and only the lists that have entries (the first exposure whenever it is not 0).
    void AddNodes(const pugi::xml_node &patient) const;

    const TAnonymousDetailsValues &Values() const { return FBase->FValues; }
    int32_t DatabasePatientId() const { return Values().DatabasePatientID; }
    TelvoSmoking Smoking() const { return Values().Smoking; }
    T4S Atopy() const { return Values().Atopy; }
    T4S preExistingAsthma() const { return Values().PreExistingAsthma; }
    T4S ImprovingWeekends() const { return Values().ImprovingWeekends; }
    T4S ImprovingHolidays() const { return Values().ImprovingHolidays; }
    const QString &SubsequentHistory() const { return Values().SubsequentHistory; }
    const QString &PD20AtWork() const { return Values().PD20AtWork; }
    const QString &PD20AwayFromWork() const { return Values().PD20AwayFromWork; }
    TDateTime FirstExposure() const { return Values().FirstExposure; }
    const QString &NotificationRegion() const { return Values().NotificationRegion; }
    T4S OAMoreLikelyThanNot() const { return Values().OAMoreLikelyThanNot; }
    TAuditTimeline OccupationHistory() const { return Values().OccupationHistory; }
    TAuditTimeline FEV1FVC() const { return Values().FEV1FVC; }
    TAuditTimeline SerialPEFs() const { return Values().SerialPEFs; }
    TAuditTimeline SpecificIgE() const { return Values().SpecificIgE; }
    TAuditTimeline EmploymentAdvice() const { return Values().EmploymentAdvice; }
    TAuditTimeline CompensationAdvice() const { return Values().CompensationAdvice; }
    const QString &Workplace() const { return Values().Workplace; }

    const TJarnStringListReadOnly *Jobs() const { return FBase->FJobs->Locked(); }
    const TTelvoAgentListReadOnly *Agents() const { return FBase->FAgents->Locked(); }
    const TJarnStringListReadOnly *RecordWorkplaces() const { return FBase->FRecordWorkplaces->Locked(); }
    const TJarnStringListReadOnly *RecordJobs() const { return FBase->FRecordJobs->Locked(); }
    const TTelvoAgentListReadOnly *RecordAgents() const { return FBase->FRecordAgents->Locked(); }

protected:
    TBaseAnonymousPatientDetails *FBase;
};

class TAnonymousPatientDetails : public TAnonymousPatientDetailsReadOnly, public INotifier
{
public:
    using TAnonymousPatientDetailsReadOnly::TAnonymousPatientDetailsReadOnly;

    // Brackets nest; closing the outermost one tells the clients lntEdit once.
    void StartEdit() override;
    void EndEdit() override;

    // Each stores only a changed value (texts compared letter case included, the date exactly),
    // inside an edit bracket.
    void setDatabasePatientID(int32_t value);
    void setSmoking(TelvoSmoking value);
    void setAtopy(T4S value);
    void setpreExistingAsthma(T4S value);
    void setImprovingWeekends(T4S value);
    void setImprovingHolidays(T4S value);
    void setSubsequentHistory(const QString &value);
    void setPD20AtWork(const QString &value);
    void setPD20AwayFromWork(const QString &value);
    void setFirstExposure(TDateTime value);
    void setNotificationRegion(const QString &value);
    void setOAMoreLikelyThanNot(T4S value);
    void setOccupationHistory(TAuditTimeline value);
    void setFEV1FVC(TAuditTimeline value);
    void setSerialPEFs(TAuditTimeline value);
    void setSpecificIgE(TAuditTimeline value);
    void setEmploymentAdvice(TAuditTimeline value);
    void setCompensationAdvice(TAuditTimeline value);
    void setWorkplace(const QString &value);

    TJarnStringList *Jobs() const { return FBase->FJobs->Editable(); }
    TTelvoAgentList *Agents() const { return FBase->FAgents->Editable(); }
    TJarnStringList *RecordWorkplaces() const { return FBase->FRecordWorkplaces->Editable(); }
    TJarnStringList *RecordJobs() const { return FBase->FRecordJobs->Editable(); }
    TTelvoAgentList *RecordAgents() const { return FBase->FRecordAgents->Editable(); }
    TTelvoAgentListContainer *AgentsContainer() const { return FBase->FAgents.get(); }
    TTelvoAgentListContainer *RecordAgentsContainer() const { return FBase->FRecordAgents.get(); }
    const TTelvoAgentListReadOnly *AgentsReadOnly() const { return FBase->FAgents->Locked(); }
    const TTelvoAgentListReadOnly *RecordAgentsReadOnly() const { return FBase->FRecordAgents->Locked(); }
    TNotifier *Notifier() const { return FBase->FNotifier.get(); }

    // Every value and every list of the source, in one edit bracket.
    void Copy(const TAnonymousPatientDetailsReadOnly &source);
    // Every value back to its default and the five lists emptied, in one edit bracket.
    void setDefaults();
    // Reads the children of a "patient" element, in one edit bracket: a missing value stores its
    // default, a missing list leaves its list as it is, and list entries are appended. A malformed
    // value or list entry raises; what was read before it stays.
    void ReadFromXML(const pugi::xml_node &patient);

    void RegisterClient(const TListNotificationFunction &client) override;
    void UnRegisterClient(const TListNotificationFunction &client) override;
    void BeginUpdates() override;
    void EndUpdates() override;

private:
    template <class T> void Store(T &field, const T &value);
    void ReadValues(const pugi::xml_node &patient);
    void ReadLists(const pugi::xml_node &patient);

    int FEditDepth = 0;
};

// Destroys the read-only view, the editable view and the base.
class TAnonymousPatientDetailsContainer
    : public TJarnContainerListObjectOf<TBaseAnonymousPatientDetails, TAnonymousPatientDetailsReadOnly,
                                        TAnonymousPatientDetails>
{
public:
    TAnonymousPatientDetailsContainer();
};

// Fills the document with the empty details document: root "anonymousdetails" holding "version" (3)
// and an empty "patients". A writer adds one "patient" under "patients" and calls AddNodes on it.
void NewAnonymousDetailsDocument(pugi::xml_document &document);
// Checks a received document's version before it is read. True when the document must be refused,
// after telling the sink why under the caption and help link; never raises.
bool CheckAnonymousDetailsVersion(const pugi::xml_document &document, const QString &caption,
                                  const QString &helpLink, IProcessUserMessage &sink);
