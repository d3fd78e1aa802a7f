#pragma once
// Work exposures: what a record's work periods were exposed to. Each has a description, whether
// periods with it count as exposed work, and a colour for graphs. Timeline items refer to an
// exposure by its position in the list of the interpretation settings.

#include "foundation/jarnlists.h"
#include "foundation/telvoconstants.h"

#include <QString>

#include <array>
#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;

// Colours given by position (modulo 6) to a new exposure or custom timeline without its own.
constexpr std::array<TColor, 6> DefaultColours = {0x008080FF, 0x00FF8000, 0x000000FF,
                                                  0x0066AA22, 0x0000FFFF, 0x00CF729D};
TColor DefaultColour(int position);

enum TWorkExposureComparisonMode
{
    wecDescription,
    wecAll
};

class TWorkExposureBase : public TJarnBaseListObject
{
public:
    QString FDescription;
    bool FIncluded = false;
    TColor FColour = 0;
};

class TWorkExposureReadOnly : public TJarnAccessListObject
{
public:
    explicit TWorkExposureReadOnly(TWorkExposureBase *base) : FBase(base) {}

    const QString &Description() const { return FBase->FDescription; }
    bool Included() const { return FBase->FIncluded; }
    TColor Colour() const { return FBase->FColour; }
    // Descriptions compare ignoring case; wecAll also compares the flag and the colour.
    bool EqualTo(const TWorkExposureReadOnly &other, TWorkExposureComparisonMode mode) const;
    void AssignFrom(const TJarnAccessListObject &source) override;

protected:
    TWorkExposureBase *FBase;
};

class TWorkExposure : public TWorkExposureReadOnly
{
public:
    using TWorkExposureReadOnly::TWorkExposureReadOnly;

    void setDescription(const QString &value);
    void setIncluded(bool value);
    void setColour(TColor value);
    void Copy(const TWorkExposureReadOnly &source);
};

class TWorkExposureContainer
    : public TJarnContainerListObjectOf<TWorkExposureBase, TWorkExposureReadOnly, TWorkExposure>
{
public:
    TWorkExposureContainer();
    TWorkExposureContainer(const QString &description, TColor colour, bool included);
    explicit TWorkExposureContainer(const TWorkExposureReadOnly &source);
};

class TWorkExposureListBaseReadOnly : public TJarnListBaseReadOnly
{
public:
    using TJarnListBaseReadOnly::TJarnListBaseReadOnly;
    bool EqualTo(const TJarnAccessListObject *a, const TJarnAccessListObject *b) const override;

    TWorkExposureComparisonMode FComparisonMode = wecDescription;
};

class TWorkExposureListBase : public TJarnListBase
{
public:
    using TJarnListBase::TJarnListBase;
    std::unique_ptr<TJarnContainerListObject>
    CreateItemCopy(const TJarnAccessListObject &view) const override;
};

class TWorkExposureListReadOnly : public TJarnListReadOnly
{
public:
    using TJarnListReadOnly::TJarnListReadOnly;

    const TWorkExposureReadOnly *getWorkExposureReadOnly(int i) const;
    TWorkExposureComparisonMode ComparisonMode() const { return Policy()->FComparisonMode; }
    // Same count and equal position by position, by the comparison mode.
    bool Equal(const TWorkExposureListReadOnly &other) const { return EqualItems(other); }
    int IndexOf(const TWorkExposureReadOnly *exposure, int firstIndex = 0) const
    {
        return IndexOfEqual(exposure, firstIndex);
    }
    // By description, ignoring case, whatever the comparison mode.
    int IndexOfDescription(const QString &description, int firstIndex = 0) const;
    // The name a reader gives an exposure that came without one: "Unknown Exposure", or with the
    // first number from 2 that makes it new.
    QString UnusedUnknownExposureName() const;
    // Writes a "workexposures" element; nothing for an empty list.
    void AddNodes(pugi::xml_node parent) const;

protected:
    TWorkExposureListBaseReadOnly *Policy() const
    {
        return static_cast<TWorkExposureListBaseReadOnly *>(FReadOnlyBase);
    }
};

class TWorkExposureList : public TJarnList
{
public:
    using TJarnList::TJarnList;

    TWorkExposureContainer *getWorkExposureContainer(int i) const;
    void setWorkExposureContainer(int i, std::unique_ptr<TWorkExposureContainer> &container);
    TWorkExposure *getWorkExposure(int i) const;
    void setComparisonMode(TWorkExposureComparisonMode mode);
    void Copy(const TWorkExposureListReadOnly &other) { CopyFrom(other); }
    // An exposure without a description is refused: start-work markers find theirs by its name in a
    // file, and an empty name is not written.
    void Add(std::unique_ptr<TWorkExposureContainer> &container);
    // A new exposure; refused on a list that does not own its items.
    void Add(const QString &description, bool included, TColor colour);
    void Insert(int index, std::unique_ptr<TWorkExposureContainer> &container);
    // The flag of the exposure at the index; false for an index outside the list.
    bool Included(int index) const;

    // Reads the children of a "workexposures" element. Merging adds only exposures whose description
    // is not present yet (ignoring case), each with the default colour of its new position. An
    // exposure without a name is given one, and the sink is told.
    void ReadFromXML(const pugi::xml_node &node, bool merge, IProcessUserMessage &sink);

protected:
    // Ascending by description, ignoring case.
    void DoSort() override;
};

class TWorkExposureListContainer
    : public TJarnListContainerOf<TWorkExposureListBaseReadOnly, TWorkExposureListBase,
                                  TWorkExposureListReadOnly, TWorkExposureList, TWorkExposureContainer>
{
};
