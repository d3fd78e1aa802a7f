#pragma once
// Comments that users attach to a period of a record: a start and an end, a text, the user's name, a
// deleted mark and a switch that excludes the period's readings from interpretation. A record keeps
// every comment, deleted ones included, in the order they were added.

#include "foundation/jarnlists.h"
#include "record/uobjects_selection.h"

#include <QString>

#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;
class TTextFile;

class TTelvoCommentBase : public TJarnBaseListObject
{
public:
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    QString FUserName;
    QString FComment; // may hold line breaks (CR LF)
    bool FDeleted = false;
    bool FExcludeReadings = false;
};

class TTelvoCommentReadOnly : public TJarnAccessListObject
{
public:
    explicit TTelvoCommentReadOnly(TTelvoCommentBase *base) : FBase(base) {}

    TDateTime StartDate() const { return FBase->FStartDate; }
    TDateTime EndDate() const { return FBase->FEndDate; }
    const QString &UserName() const { return FBase->FUserName; }
    const QString &Comment() const { return FBase->FComment; }
    bool Deleted() const { return FBase->FDeleted; }
    bool ExcludeReadings() const { return FBase->FExcludeReadings; }
    // Whether the comment excludes the readings at dt: StartDate <= dt <= EndDate.
    bool ExcludesAt(TDateTime dt) const;

    // Every field equal, Deleted included; dates exactly, texts with case.
    bool EqualTo(const TTelvoCommentReadOnly &other) const;
    void AssignFrom(const TJarnAccessListObject &source) override;
    // Appends a "comment" element; dates, user name and text only when set.
    void AddNode(pugi::xml_node parent) const;
    // Writes the comment's block of the day file, COMMENTREC: to ENDCOMMENTREC:.
    void SaveToDIF(TTextFile &f) const;

protected:
    TTelvoCommentBase *FBase;
};

class TTelvoComment : public TTelvoCommentReadOnly
{
public:
    using TTelvoCommentReadOnly::TTelvoCommentReadOnly;

    // Each an edit only when the value differs.
    void setStartDate(TDateTime value);
    void setEndDate(TDateTime value);
    void setUserName(const QString &value);
    void setComment(const QString &value);
    void setDeleted(bool value);
    void setExcludeReadings(bool value);
    void Copy(const TTelvoCommentReadOnly &source);
    // Stores each child present; a date or Boolean text that does not convert raises.
    void ReadFromXML(const pugi::xml_node &node);
    // Reads the block after its COMMENTREC: line, up to ENDCOMMENTREC: or the end of the file.
    void ReadFromDIF(TTextFile &f);
};

class TTelvoCommentContainer
    : public TJarnContainerListObjectOf<TTelvoCommentBase, TTelvoCommentReadOnly, TTelvoComment>
{
public:
    TTelvoCommentContainer();
    TTelvoCommentContainer(TDateTime startDate, TDateTime endDate, const QString &userName,
                           const QString &comment, bool deleted, bool excludeReadings);
    explicit TTelvoCommentContainer(const TTelvoCommentReadOnly &source);
};

class TTelvoCommentListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;
};

class TTelvoCommentListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

// The read-only view of a comment list and of a selection of comments alike.
class TTelvoCommentListReadOnly : public TJarnSupportsReadOnlyObjectListReadOnly
{
public:
    using TJarnSupportsReadOnlyObjectListReadOnly::TJarnSupportsReadOnlyObjectListReadOnly;

    const TTelvoCommentReadOnly *getCommentReadOnly(int i) const;
    bool Equal(const TJarnListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TTelvoCommentReadOnly *comment, int FirstIndex = 0) const
    {
        return IndexOfEqual(comment, FirstIndex);
    }

    // The texts in list order joined by CR LF.
    QString Text() const;
    bool AnyExclusions() const;
    // Whether some excluding comment holds dt.
    bool Excluded(TDateTime dt) const;
    // The same, for a caller that walks readings in time order: startat is its cursor, a position in
    // the comments taken in start order (whatever order the list keeps), moved on past comments no
    // later reading can fall in.
    bool Excluded(int &startat, TDateTime dt) const;

    // Nothing for an empty list; otherwise a "comments" element with every comment's element.
    void AddNodes(pugi::xml_node parent) const;

private:
    // The comments' indexes in start order, earlier index first among equal starts. Kept from one
    // call of the cursor form to the next, so that a walk over a long record does not sort the
    // comments for every reading; check makes sure it still fits the comments.
    const std::vector<int> &StartOrder(bool check) const;
    mutable std::vector<int> FStartOrder;
};

class TTelvoCommentList : public TJarnList
{
public:
    using TJarnList::TJarnList;

    TTelvoCommentContainer *getComment(int i) const;
    void setComment(int i, std::unique_ptr<TTelvoCommentContainer> &container) { SetObject(i, container); }
    void Copy(const TJarnListReadOnly &other) { CopyFrom(other); }
    void Add(std::unique_ptr<TTelvoCommentContainer> &container) { AddItem(container); }
    void Insert(int index, std::unique_ptr<TTelvoCommentContainer> &container)
    {
        InsertItem(index, container);
    }

    // Appends a comment per child of the "comments" element (none when it is absent). A child of
    // another name is reported to the sink and read as a comment all the same.
    void ReadFromXML(const pugi::xml_node &comments, IProcessUserMessage &sink);

protected:
    // By start date; the record never sorts its comments.
    void DoSort() override;
};

class TTelvoCommentListContainer
    : public TJarnListContainerOf<TTelvoCommentListBaseReadOnly, TTelvoCommentListBase,
                                  TTelvoCommentListReadOnly, TTelvoCommentList, TTelvoCommentContainer>
{
};

// A selection of comments owned by a comment list (the record's comments not deleted); it never frees
// them. Every query of the list works on it.
class TTelvoCommentReadOnlyObjectListReadOnly : public TTelvoCommentListReadOnly
{
public:
    using TTelvoCommentListReadOnly::TTelvoCommentListReadOnly;
};

class TTelvoCommentReadOnlyObjectList : public TReadOnlyObjectListOf<TTelvoCommentReadOnly>
{
public:
    using TReadOnlyObjectListOf::TReadOnlyObjectListOf;
    // Every comment of the list (or selection), in its order.
    void Copy(const TTelvoCommentListReadOnly &other) { CopyFrom(other); }

protected:
    // By start date, earlier first.
    void DoSort() override;
};

class TTelvoCommentReadOnlyObjectListContainer
    : public TJarnReadOnlyObjectListContainerOf<TTelvoCommentListBaseReadOnly,
                                                TTelvoCommentReadOnlyObjectListReadOnly,
                                                TTelvoCommentReadOnlyObjectList, TTelvoCommentReadOnly>
{
public:
    const TTelvoCommentReadOnly *getByIndex(int i) const { return Editable()->getByIndex(i); }
};
