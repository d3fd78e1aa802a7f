#pragma once
// Custom timelines: value series a record can carry beside its readings (a symptom score, say), each
// with a description, a display range and a colour. Their values are timeline items that refer to
// their timeline by position.

#include "foundation/jarnlists.h"
#include "foundation/telvoconstants.h"

#include <QString>

#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;

class TCustomTimelineBase : public TJarnBaseListObject
{
public:
    QString FDescription;
    float FMin = 0;
    float FMax = 0;
    TColor FColour = 0;
};

class TCustomTimelineReadOnly : public TJarnAccessListObject
{
public:
    explicit TCustomTimelineReadOnly(TCustomTimelineBase *base) : FBase(base) {}

    const QString &Description() const { return FBase->FDescription; }
    float Min() const { return FBase->FMin; }
    float Max() const { return FBase->FMax; }
    TColor Colour() const { return FBase->FColour; }
    // Descriptions compare ignoring case; the range and the colour exactly.
    bool EqualTo(const TCustomTimelineReadOnly &other) const;
    void AssignFrom(const TJarnAccessListObject &source) override;

protected:
    TCustomTimelineBase *FBase;
};

class TCustomTimeline : public TCustomTimelineReadOnly
{
public:
    using TCustomTimelineReadOnly::TCustomTimelineReadOnly;

    void setDescription(const QString &value);
    void setMin(float value);
    void setMax(float value);
    void setColour(TColor value);
    void Copy(const TCustomTimelineReadOnly &source);
};

class TCustomTimelineContainer
    : public TJarnContainerListObjectOf<TCustomTimelineBase, TCustomTimelineReadOnly, TCustomTimeline>
{
public:
    TCustomTimelineContainer();
    TCustomTimelineContainer(const QString &description, float min, float max, TColor colour);
    explicit TCustomTimelineContainer(const TCustomTimelineReadOnly &source);
};

class TCustomTimelineListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;
};

class TCustomTimelineListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TCustomTimelineListReadOnly : public TJarnListReadOnly
{
public:
    using TJarnListReadOnly::TJarnListReadOnly;

    const TCustomTimelineReadOnly *getCustomTimelineReadOnly(int i) const;
    bool Equal(const TCustomTimelineListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TCustomTimelineReadOnly *timeline, int firstIndex = 0) const
    {
        return IndexOfEqual(timeline, firstIndex);
    }
    // By description, exactly.
    int IndexOfDescription(const QString &description, int firstIndex = 0) const;
    // Writes a "customtimelines" element; nothing for an empty list.
    void AddNodes(pugi::xml_node parent) const;
};

class TCustomTimelineList : public TJarnList
{
public:
    using TJarnList::TJarnList;

    TCustomTimelineContainer *getCustomTimelineContainer(int i) const;
    void setCustomTimelineContainer(int i, std::unique_ptr<TCustomTimelineContainer> &container);
    TCustomTimeline *getCustomTimeline(int i) const;
    void Copy(const TCustomTimelineListReadOnly &other) { CopyFrom(other); }
    // A timeline without a description is refused: its values find it by its name in a file, and an
    // empty name is not written.
    void Add(std::unique_ptr<TCustomTimelineContainer> &container);
    void Insert(int index, std::unique_ptr<TCustomTimelineContainer> &container);

    // Reads the children of a "customtimelines" element. Merging skips a timeline whose description
    // is present already (exactly). A missing colour is the default of the new position. A timeline
    // without a name is given one, and the sink is told.
    void ReadFromXML(const pugi::xml_node &node, bool merge, IProcessUserMessage &sink);

protected:
    // Custom timelines keep the order in which they were added.
    void DoSort() override {}
};

class TCustomTimelineListContainer
    : public TJarnListContainerOf<TCustomTimelineListBaseReadOnly, TCustomTimelineListBase,
                                  TCustomTimelineListReadOnly, TCustomTimelineList, TCustomTimelineContainer>
{
};
