#pragma once
// Agents: the workplace substances a patient is suspected to react to, each with whether it is
// confirmed as the cause and the results of the specific IgE and challenge tests.

#include "foundation/jarnlists.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"

#include <QString>

#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;

enum TTelvoAgentEqualType
{
    oastAll,
    oastAgentName
};

class TTelvoAgentBase : public TJarnBaseListObject
{
public:
    QString FAgent;
    bool FConfirmed = false;
    T3S FIgEResult = tsNotSure;
    TelvoChallengeResult FChallengeResult = ocrNotDone;
};

class TTelvoAgentReadOnly : public TJarnAccessListObject
{
public:
    explicit TTelvoAgentReadOnly(TTelvoAgentBase *base) : FBase(base) {}

    const QString &Agent() const { return FBase->FAgent; }
    bool Confirmed() const { return FBase->FConfirmed; }
    T3S IgEResult() const { return FBase->FIgEResult; }
    TelvoChallengeResult ChallengeResult() const { return FBase->FChallengeResult; }

    // oastAgentName compares the names exactly; oastAll all four values.
    bool EqualTo(const TTelvoAgentReadOnly &other, TTelvoAgentEqualType equalType) const;
    // "Flour (Confirmed, Challenge Result: Late)".
    QString Description() const;
    // Appends an "agent" element.
    void AddNodes(pugi::xml_node parent) const;
    void AssignFrom(const TJarnAccessListObject &source) override;

protected:
    TTelvoAgentBase *FBase;
};

class TTelvoAgent : public TTelvoAgentReadOnly
{
public:
    using TTelvoAgentReadOnly::TTelvoAgentReadOnly;

    void setAgent(const QString &value);
    void setConfirmed(bool value);
    void setIgEResult(T3S value);
    void setChallengeResult(TelvoChallengeResult value);
    void Copy(const TTelvoAgentReadOnly &source);
    // Reads an "agent" element; absent values stay as they are, bad texts raise.
    void ReadFromXML(const pugi::xml_node &node);
};

class TTelvoAgentContainer
    : public TJarnContainerListObjectOf<TTelvoAgentBase, TTelvoAgentReadOnly, TTelvoAgent>
{
public:
    TTelvoAgentContainer();
};

class TTelvoAgentListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;

    TTelvoAgentEqualType FEqualType = oastAll;
};

class TTelvoAgentListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

// The searches set the equal type they need; it stays set after the call.
class TTelvoAgentListReadOnly : public TJarnListReadOnly
{
public:
    using TJarnListReadOnly::TJarnListReadOnly;

    const TTelvoAgentReadOnly *getAgentReadOnly(int i) const;
    // Equal agents (all values) in the same order.
    bool EqualTo(const TTelvoAgentListReadOnly &other) const;
    int IndexOf(const TTelvoAgentReadOnly *agent, int firstIndex = 0) const;
    // By name, exactly.
    int IndexOfName(const QString &name, int firstIndex = 0) const;
    // Every agent's description joined by ", ".
    QString AgentCommaText() const;
    // Appends an element of the given name holding one "agent" element per agent.
    void AddNodes(const char *elementName, pugi::xml_node parent) const;

private:
    void SetEqualType(TTelvoAgentEqualType equalType) const;
};

class TTelvoAgentList : public TJarnList
{
public:
    using TJarnList::TJarnList;

    TTelvoAgentContainer *getAgent(int i) const;
    void setAgent(int i, std::unique_ptr<TTelvoAgentContainer> &container) { SetObject(i, container); }
    void Add(std::unique_ptr<TTelvoAgentContainer> &container) { AddItem(container); }
    void Insert(int index, std::unique_ptr<TTelvoAgentContainer> &container) { InsertItem(index, container); }
    void Copy(const TTelvoAgentListReadOnly &other) { CopyFrom(other); }

    // Appends one agent per "agent" child. Another child is reported to the sink, or raised when
    // there is none, and skipped.
    void ReadFromXML(const pugi::xml_node &node, IProcessUserMessage &sink);

protected:
    // Agents keep the order in which they were added.
    void DoSort() override {}
};

class TTelvoAgentListContainer
    : public TJarnListContainerOf<TTelvoAgentListBaseReadOnly, TTelvoAgentListBase, TTelvoAgentListReadOnly,
                                  TTelvoAgentList, TTelvoAgentContainer>
{
};
