#pragma once
// The blows (manoeuvres) of a reading taken with an electronic spirometer: a value per reading type,
// a judgement whether the blow was good, and up to two recorded curves.

#include "foundation/jarnlists.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"
#include "record/uobjects_curves.h"

#include <array>
#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;
class TTextFile;

// One value per reading type in eleven slots, of which the ten reading types use 0 to 9; 0 means
// not measured.
constexpr int ReadingValueSlots = 11;
using TReadingValues = std::array<float, ReadingValueSlots>;

// Raises the reading's message for a value of 2147483647 or more, or not a number.
void CheckReadingValue(float value);

class TSpirometryBlowBase : public TJarnBaseListObject
{
public:
    TReadingValues FValues{};
    std::unique_ptr<TSpirometryGraphContainer> FFVLoop; // absent when the blow has no such curve
    std::unique_ptr<TSpirometryGraphContainer> FVTGraph;
    T3S FGood = tsNotSure;
};

class TSpirometryBlowReadOnly : public TJarnAccessListObject
{
public:
    explicit TSpirometryBlowReadOnly(TSpirometryBlowBase *base) : FBase(base) {}

    float getValue(TDFReadingType type) const;
    T3S Good() const { return FBase->FGood; }
    bool FVLoopAvailable() const { return FBase->FFVLoop != nullptr; }
    bool VTGraphAvailable() const { return FBase->FVTGraph != nullptr; }
    // The curves' read-only views; null when the curve is absent.
    const TSpirometryGraphReadOnly *FVLoop() const;
    const TSpirometryGraphReadOnly *VTGraph() const;

    // Good, then the ten values, then both curves; an absent curve equals only an absent one.
    bool EqualTo(const TSpirometryBlowReadOnly &other) const;
    // Appends a "blow" element.
    void AddNode(pugi::xml_node parent) const;
    // Writes the blow's block of the day file: every value, 0 included, then its curves.
    void SaveToDIF(TTextFile &f) const;
    // Copies Good, the values and a new copy of each curve (absent stays absent).
    void AssignFrom(const TJarnAccessListObject &source) override;

protected:
    TSpirometryBlowBase *FBase;
};

class TSpirometryBlow : public TSpirometryBlowReadOnly
{
public:
    using TSpirometryBlowReadOnly::TSpirometryBlowReadOnly;

    void setValue(TDFReadingType type, float value);
    void setGood(T3S value);
    // The curves' editable views; null when the curve is absent.
    TSpirometryGraph *FVLoop();
    TSpirometryGraph *VTGraph();
    // Gives the blow a curve (null removes it).
    void setFVLoop(std::unique_ptr<TSpirometryGraphContainer> curve);
    void setVTGraph(std::unique_ptr<TSpirometryGraphContainer> curve);
    void Copy(const TSpirometryBlowReadOnly &source);

    // Reads a "blow" element. Values that do not convert are reported to the sink with the context
    // (the blow's position and the reading's date) and keep their value; a bad quality text or a
    // malformed curve raises. A blow without "values" was written with all values 0.
    void ReadFromXML(const pugi::xml_node &node, IProcessUserMessage &sink, const QString &context);
    // Reads the blow's tags from the day file up to and including "ENDBLOW:".
    void ReadFromDIF(TTextFile &f);
};

class TSpirometryBlowContainer
    : public TJarnContainerListObjectOf<TSpirometryBlowBase, TSpirometryBlowReadOnly, TSpirometryBlow>
{
public:
    TSpirometryBlowContainer();
};

class TSpirometryBlowListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;
};

class TSpirometryBlowListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TSpirometryBlowListReadOnly : public TJarnListReadOnly
{
public:
    using TJarnListReadOnly::TJarnListReadOnly;

    const TSpirometryBlowReadOnly *getReadOnly(int i) const;
    int IndexOf(const TSpirometryBlowReadOnly *blow, int firstIndex = 0) const
    {
        return IndexOfEqual(blow, firstIndex);
    }
    bool Equal(const TSpirometryBlowListReadOnly &other) const { return EqualItems(other); }
    // Appends each blow's element in list order.
    void AddNode(pugi::xml_node parent) const;
    // Writes the blow section of the reading at the index in the day file.
    void SaveToDIF(TTextFile &f, int index) const;
    bool AnyFVLoopAvailable() const;
    bool AnyVTGraphAvailable() const;
};

class TSpirometryBlowList : public TJarnList
{
public:
    using TJarnList::TJarnList;

    TSpirometryBlowContainer *getSpirometryBlow(int i) const;
    void setSpirometryBlow(int i, std::unique_ptr<TSpirometryBlowContainer> &container)
    {
        SetObject(i, container);
    }
    // Deep copies of the other list's blows.
    void Copy(const TSpirometryBlowListReadOnly &other) { CopyFrom(other); }
    void Add(std::unique_ptr<TSpirometryBlowContainer> &container) { AddItem(container); }
    void Insert(int index, std::unique_ptr<TSpirometryBlowContainer> &container)
    {
        InsertItem(index, container);
    }

    // Reads every child of the "blows" element as a blow, whatever its name, each added before it is
    // read; the context of blow i is "i at " followed by the reading's date text.
    void ReadFromXML(const pugi::xml_node &blows, IProcessUserMessage &sink, const QString &readingDateText);
    // Reads the blows of a day-file section whose heading lines have been read, up to "ENDBLOWDATA:".
    void ReadFromDIF(TTextFile &f);

protected:
    // Blows keep the order in which they were added.
    void DoSort() override {}
};

class TSpirometryBlowListContainer
    : public TJarnListContainerOf<TSpirometryBlowListBaseReadOnly, TSpirometryBlowListBase,
                                  TSpirometryBlowListReadOnly, TSpirometryBlowList, TSpirometryBlowContainer>
{
};
