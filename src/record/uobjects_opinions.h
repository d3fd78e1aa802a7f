#pragma once
// Experts' opinions on a whole record: a score on the scale of how likely occupational asthma is, a
// text, the expert's name, when it was given and a deleted mark. A record keeps every opinion,
// deleted ones included, in the order they were added.

#include "foundation/jarnlists.h"
#include "foundation/telvoconstants.h"
#include "record/uobjects_selection.h"

#include <QString>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;
class TTextFile;

class TTelvoOpinionBase : public TJarnBaseListObject
{
public:
    QString FOpinion; // may hold line breaks (CR LF)
    QString FUserName;
    bool FDeleted = false;
    TDateTime FDT = 0;
    TExpertScore FExpertScore = esNone;
};

class TTelvoOpinionReadOnly : public TJarnAccessListObject
{
public:
    explicit TTelvoOpinionReadOnly(TTelvoOpinionBase *base) : FBase(base) {}

    const QString &Opinion() const { return FBase->FOpinion; }
    const QString &UserName() const { return FBase->FUserName; }
    bool Deleted() const { return FBase->FDeleted; }
    TDateTime DT() const { return FBase->FDT; }
    TExpertScore ExpertScore() const { return FBase->FExpertScore; }
    QString ExpertScoreDescription() const { return ExpertScoreToString(ExpertScore()); }

    // User name, text, score and date-time equal; Deleted is not compared.
    bool EqualTo(const TTelvoOpinionReadOnly &other) const;
    void AssignFrom(const TJarnAccessListObject &source) override;
    // Appends an "opinion" element; only "deleted" is always written.
    void AddNode(pugi::xml_node parent) const;
    // Writes the opinion's block of the day file, OPINIONREC: to ENDOPINIONREC:.
    void SaveToDIF(TTextFile &f) const;

protected:
    TTelvoOpinionBase *FBase;
};

class TTelvoOpinion : public TTelvoOpinionReadOnly
{
public:
    using TTelvoOpinionReadOnly::TTelvoOpinionReadOnly;

    // Each an edit only when the value differs.
    void setOpinion(const QString &value);
    void setUserName(const QString &value);
    void setDeleted(bool value);
    void setDT(TDateTime value);
    void setExpertScore(TExpertScore value);
    void Copy(const TTelvoOpinionReadOnly &source);
    // Stores each child present; an unknown score text becomes esNone, a date or Boolean text that
    // does not convert raises.
    void ReadFromXML(const pugi::xml_node &node);
    // Reads the block after its OPINIONREC: line, up to ENDOPINIONREC: or the end of the file. A bad
    // score becomes esNone.
    void ReadFromDIF(TTextFile &f);
};

class TTelvoOpinionContainer
    : public TJarnContainerListObjectOf<TTelvoOpinionBase, TTelvoOpinionReadOnly, TTelvoOpinion>
{
public:
    TTelvoOpinionContainer();
};

class TTelvoOpinionListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;
};

class TTelvoOpinionListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

// The read-only view of a opinion list and of a selection of opinions alike.
class TTelvoOpinionListReadOnly : public TJarnSupportsReadOnlyObjectListReadOnly
{
public:
    using TJarnSupportsReadOnlyObjectListReadOnly::TJarnSupportsReadOnlyObjectListReadOnly;

    const TTelvoOpinionReadOnly *getOpinionReadOnly(int i) const;
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TTelvoOpinionReadOnly *opinion, int FirstIndex = 0) const
    {
        return IndexOfEqual(opinion, FirstIndex);
    }

    // The texts in list order joined by CR LF.
    QString Text() const;
    // The most positive score; the earlier opinion's on a tie, esNone for none.
    TExpertScore MostPositive() const;

    // Nothing for an empty list; otherwise an "opinions" element with every opinion's element.
    void AddNodes(pugi::xml_node parent) const;
};

class TTelvoOpinionList : public TJarnList
{
public:
    using TJarnList::TJarnList;

    TTelvoOpinionContainer *getOpinion(int i) const;
    void setOpinion(int i, std::unique_ptr<TTelvoOpinionContainer> &container) { SetObject(i, container); }
    void Copy(const TJarnListReadOnly &other) { CopyFrom(other); }
    void Add(std::unique_ptr<TTelvoOpinionContainer> &container) { AddItem(container); }
    void Insert(int index, std::unique_ptr<TTelvoOpinionContainer> &container)
    {
        InsertItem(index, container);
    }

    // Appends an opinion per child of the "opinions" element (none when it is absent). A child of
    // another name is reported to the sink and read as an opinion all the same.
    void ReadFromXML(const pugi::xml_node &opinions, IProcessUserMessage &sink);

protected:
    // By date-time, earlier first; the record never sorts its opinions.
    void DoSort() override;
};

class TTelvoOpinionListContainer
    : public TJarnListContainerOf<TTelvoOpinionListBaseReadOnly, TTelvoOpinionListBase,
                                  TTelvoOpinionListReadOnly, TTelvoOpinionList, TTelvoOpinionContainer>
{
};

// A selection of opinions owned by an opinion list (the record's opinions not deleted); it never frees
// them. Every query of the list works on it.
class TTelvoOpinionReadOnlyObjectListReadOnly : public TTelvoOpinionListReadOnly
{
public:
    using TTelvoOpinionListReadOnly::TTelvoOpinionListReadOnly;
};

class TTelvoOpinionReadOnlyObjectList : public TReadOnlyObjectListOf<TTelvoOpinionReadOnly>
{
public:
    using TReadOnlyObjectListOf::TReadOnlyObjectListOf;
    // Every opinion of the list (or selection), in its order.
    void Copy(const TTelvoOpinionListReadOnly &other) { CopyFrom(other); }

protected:
    // By date-time, earlier first.
    void DoSort() override;
};

class TTelvoOpinionReadOnlyObjectListContainer
    : public TJarnReadOnlyObjectListContainerOf<TTelvoOpinionListBaseReadOnly,
                                                TTelvoOpinionReadOnlyObjectListReadOnly,
                                                TTelvoOpinionReadOnlyObjectList, TTelvoOpinionReadOnly>
{
public:
    const TTelvoOpinionReadOnly *getByIndex(int i) const { return Editable()->getByIndex(i); }
};
