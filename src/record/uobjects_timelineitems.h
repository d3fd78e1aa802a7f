#pragma once
// The items of a record's timeline: readings, interpreted readings, event markers (wake up, start
// work, end work, go to bed, medication, discontinuity) and values of custom timelines. Each kind is
// a base holding its data, a read-only and an editable view on it, and a container that owns all
// three and is what the timeline stores. Every item has its XML node; the older text form of each
// item belongs with the older record format.

#include "foundation/jarnlists.h"
#include "foundation/jarntypes.h"
#include "foundation/telvoconstants.h"
#include "record/uobjects_blows.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;
class TTextFile;
class TSpirometryReadingReadOnly;
class TSpirometryContainer;
class TSpirometryReadingContainer;
class TSpirometryInterpretedReadingContainer;
class TSpirometryStartWorkContainer;
class TSpirometryEventContainer;

struct TWrittenItem;

// What the item nodes need of their record: the descriptions of its work exposures and of its custom
// timelines, in list order. Start-work nodes and custom values are written and read by these names.
struct TTimelineXMLNames
{
    QStringList WorkExposures;
    QStringList CustomTimelines;
};

// "Dates before 1900 are not allowed" for a date-time below 2.0 or not a number.
bool IsDateBefore1900(TDateTime value);
// From 1 January 10000 on: a record file's dates have four-digit years.
bool IsDateAfter9999(TDateTime value);
// The node name of a kind ("wakeup", "reading" ...); oeNothing has none and raises.
QString XMLNodeNameOf(TelvoEventType type);
// "w", "s" ... for the kinds 0 to 8; a custom value raises "Not an event marker: 9".
QString VShortEventDesc(TelvoEventType type);
// "Wake Up", "Start Work" ... for the six markers; any other kind raises.
QString EventDesc(TelvoEventType type);

using TMeterQualities = std::array<T3S, ReadingValueSlots>;

// Bases

class TSpirometryItemBase : public TJarnBaseListObject
{
public:
    TDateTime FDateTime = 0;
};

class TSpirometryEventBase : public TSpirometryItemBase
{
};

class TSpirometryStartWorkBase : public TSpirometryEventBase
{
public:
    int32_t FExposureIndex = 0;
};

class TSpirometryCustomBase : public TSpirometryItemBase
{
public:
    int32_t FCustomIndex = 0;
    float FValue = 0;
};

class TSpirometryInterpretedReadingBase : public TSpirometryItemBase
{
public:
    float FReading = 0;
    const TSpirometryReadingReadOnly *FSolarReading = nullptr; // not owned
};

class TSpirometryReadingBase : public TSpirometryItemBase
{
public:
    TSpirometryReadingBase();
    // Every field of the reading, its blows deep, for a reading not yet in a list.
    TSpirometryReadingBase(const TSpirometryReadingBase &from);
    TSpirometryReadingBase &operator=(const TSpirometryReadingBase &) = delete;

    TDFReadingCommentStatus FStatus = rcsUnassigned;
    QString FUserName;
    QString FComment;
    TReadingValues FValues{};
    TMeterQualities FMeterQuality;
    // Made when the first blow comes, or an edit needs it: nearly every reading has none.
    std::unique_ptr<TSpirometryBlowListContainer> FBlows;
    // The view whose edits the blow list's changes become, once the reading is in a list.
    TJarnAccessListObject *FBlowsParent = nullptr;
    uint8_t FNBlows = 0; // as the meter reported it, whatever the blow list holds

    TSpirometryBlowList *EditableBlows();
};

// Views

class TSpirometryItemReadOnly : public TJarnAccessListObject
{
public:
    explicit TSpirometryItemReadOnly(TSpirometryItemBase *base) : FBase(base) {}

    TDateTime DateTime() const { return FBase->FDateTime; }
    TelvoEventType ItemType() const { return GetItemType(); }
    bool IsEventMarker() const
    {
        switch (ItemType()) {
        case oeWakeUp:
        case oeStartWork:
        case oeEndWork:
        case oeGoToBed:
        case oeMedication:
        case oeDiscontinuity:
            return true;
        default:
            return false;
        }
    }
    bool IsReading() const
    {
        const TelvoEventType type = ItemType();
        return type == oeReading || type == oeInterpretedReading;
    }
    QString XMLNodeName() const { return XMLNodeNameOf(ItemType()); }

    // The same object as that kind's view, unchecked: the caller knows the kind.
    const TSpirometryReadingReadOnly *AsReading() const;
    const class TSpirometryInterpretedReadingReadOnly *AsInterpretedReading() const;
    const class TSpirometryStartWorkReadOnly *AsStartWork() const;
    const class TSpirometryEventReadOnly *AsEvent() const;

    // Same kind and same fields; date-times compare exactly.
    bool EqualTo(const TSpirometryItemReadOnly &other) const;
    void AssignFrom(const TJarnAccessListObject &source) override;
    // Appends the item's node: its kind's name holding "datetime" and the kind's own children.
    void AddNode(pugi::xml_node parent, const TTimelineXMLNames &names) const;
    // The item's line of the older readings file, without its line end: the date-time, the kind's
    // code and the kind's own fields. A custom value has no code and raises ERangeError.
    virtual void SaveToTDF(TTextFile &f) const;
    // The line of the reduced form, which keeps PEF alone.
    virtual void SaveToOriginalTDF(TTextFile &f) const;

protected:
    friend class TSpirometryContainer;

    virtual TelvoEventType GetItemType() const = 0;
    // Copies every field of an item of this view's kind, which the caller has made sure of: a copy of a
    // whole timeline makes tens of thousands, with no cast to check each.
    virtual void AssignFields(const TSpirometryItemReadOnly &source) { FBase->FDateTime = source.DateTime(); }
    virtual bool DescendantEqualTo(const TSpirometryItemReadOnly &other) const;
    // A kind's own elements; none by default.
    virtual void AddDescendantNodes(pugi::xml_node node, const TTimelineXMLNames &names) const;
    // Answers whether the item is kept: false leaves it out of the timeline (the reader has said why).
    // A kind whose elements are many looks for them from firstPart on: the child after the date-time
    // when that comes first, as written, else the first child.
    virtual bool ReadDescendantFromXML(const pugi::xml_node &node, const pugi::xml_node &firstPart,
                                       const TTimelineXMLNames &names, IProcessUserMessage &sink);
    // The same from the texts of an item in the writer's plainest form, which reads as its element.
    virtual bool ReadDescendantFromWritten(const TWrittenItem &item, const TTimelineXMLNames &names,
                                           IProcessUserMessage &sink);
    // Reads the kind's own fields from the rest of a readings-file line, never beyond its end.
    // Answers whether the item is kept.
    virtual bool ReadDescendantFromTDF(TTextFile &, IProcessUserMessage &) { return true; }

    // Operations of the editable views, made public there.
    // A plain store for readers and builders, before the item is in a list.
    void setDateTime(TDateTime value) { FBase->FDateTime = value; }
    // StartEdit, assign from another item of the same kind, EndEdit.
    void Copy(const TSpirometryItemReadOnly &source);
    // Reads an item node; a node without "datetime" raises EInvalidXML. The date is not checked here.
    // Answers whether the item is kept, as ReadDescendantFromXML.
    bool ReadFromXML(const pugi::xml_node &node, const TTimelineXMLNames &names, IProcessUserMessage &sink);
    // The same from the texts of an item in the writer's plainest form.
    bool ReadFromWritten(const TWrittenItem &item, const TTimelineXMLNames &names, IProcessUserMessage &sink);
    // The date-time as messages about the item show it.
    QString MessageDate() const;

    TSpirometryItemBase *FBase;
};

class TSpirometryEventReadOnly : public TSpirometryItemReadOnly
{
public:
    using TSpirometryItemReadOnly::TSpirometryItemReadOnly;
    QString VShortEventDesc() const { return ::VShortEventDesc(ItemType()); }
    QString EventDesc() const { return ::EventDesc(ItemType()); }
};

// The five markers without fields of their own differ only in their kind.
template <TelvoEventType Kind> class TSpirometryMarkerReadOnly : public TSpirometryEventReadOnly
{
public:
    using TSpirometryEventReadOnly::TSpirometryEventReadOnly;

protected:
    TelvoEventType GetItemType() const override { return Kind; }
};

template <TelvoEventType Kind> class TSpirometryMarker : public TSpirometryMarkerReadOnly<Kind>
{
public:
    using TSpirometryMarkerReadOnly<Kind>::TSpirometryMarkerReadOnly;
    using TSpirometryItemReadOnly::Copy;
    using TSpirometryItemReadOnly::ReadDescendantFromTDF;
    using TSpirometryItemReadOnly::ReadFromXML;
    using TSpirometryItemReadOnly::setDateTime;
};

using TSpirometryWakeUpReadOnly = TSpirometryMarkerReadOnly<oeWakeUp>;
using TSpirometryWakeUp = TSpirometryMarker<oeWakeUp>;
using TSpirometryEndWorkReadOnly = TSpirometryMarkerReadOnly<oeEndWork>;
using TSpirometryEndWork = TSpirometryMarker<oeEndWork>;
using TSpirometryGoToBedReadOnly = TSpirometryMarkerReadOnly<oeGoToBed>;
using TSpirometryGoToBed = TSpirometryMarker<oeGoToBed>;
using TSpirometryMedicationReadOnly = TSpirometryMarkerReadOnly<oeMedication>;
using TSpirometryMedication = TSpirometryMarker<oeMedication>;
using TSpirometryDiscontinuityReadOnly = TSpirometryMarkerReadOnly<oeDiscontinuity>;
using TSpirometryDiscontinuity = TSpirometryMarker<oeDiscontinuity>;

class TSpirometryStartWorkReadOnly : public TSpirometryEventReadOnly
{
public:
    explicit TSpirometryStartWorkReadOnly(TSpirometryStartWorkBase *base) : TSpirometryEventReadOnly(base) {}
    int32_t ExposureIndex() const { return Base()->FExposureIndex; }
    void AssignFrom(const TJarnAccessListObject &source) override;
    void SaveToTDF(TTextFile &f) const override;

protected:
    TelvoEventType GetItemType() const override { return oeStartWork; }
    void AssignFields(const TSpirometryItemReadOnly &source) override;
    bool DescendantEqualTo(const TSpirometryItemReadOnly &other) const override;
    void AddDescendantNodes(pugi::xml_node node, const TTimelineXMLNames &names) const override;
    bool ReadDescendantFromXML(const pugi::xml_node &node, const pugi::xml_node &firstPart,
                               const TTimelineXMLNames &names, IProcessUserMessage &sink) override;
    bool ReadDescendantFromWritten(const TWrittenItem &item, const TTimelineXMLNames &names,
                                   IProcessUserMessage &sink) override;
    bool ReadDescendantFromTDF(TTextFile &f, IProcessUserMessage &sink) override;
    // The exposure the name read from the file names, the first (and a word to the sink) when none does.
    void ReadExposure(const QString &name, const TTimelineXMLNames &names, IProcessUserMessage &sink);
    TSpirometryStartWorkBase *Base() const { return static_cast<TSpirometryStartWorkBase *>(FBase); }
};

class TSpirometryStartWork : public TSpirometryStartWorkReadOnly
{
public:
    using TSpirometryItemReadOnly::Copy;
    using TSpirometryItemReadOnly::ReadFromXML;
    using TSpirometryItemReadOnly::setDateTime;
    using TSpirometryStartWorkReadOnly::ReadDescendantFromTDF;
    using TSpirometryStartWorkReadOnly::TSpirometryStartWorkReadOnly;
    void setExposureIndex(int32_t value);
};

class TSpirometryCustomReadOnly : public TSpirometryItemReadOnly
{
public:
    explicit TSpirometryCustomReadOnly(TSpirometryCustomBase *base) : TSpirometryItemReadOnly(base) {}
    int32_t CustomIndex() const { return Base()->FCustomIndex; }
    float Value() const { return Base()->FValue; }
    void AssignFrom(const TJarnAccessListObject &source) override;

protected:
    TelvoEventType GetItemType() const override { return oeCustom; }
    void AssignFields(const TSpirometryItemReadOnly &source) override;
    bool DescendantEqualTo(const TSpirometryItemReadOnly &other) const override;
    void AddDescendantNodes(pugi::xml_node node, const TTimelineXMLNames &names) const override;
    bool ReadDescendantFromXML(const pugi::xml_node &node, const pugi::xml_node &firstPart,
                               const TTimelineXMLNames &names, IProcessUserMessage &sink) override;
    TSpirometryCustomBase *Base() const { return static_cast<TSpirometryCustomBase *>(FBase); }
};

class TSpirometryCustom : public TSpirometryCustomReadOnly
{
public:
    using TSpirometryCustomReadOnly::TSpirometryCustomReadOnly;
    using TSpirometryItemReadOnly::Copy;
    using TSpirometryItemReadOnly::ReadDescendantFromTDF;
    using TSpirometryItemReadOnly::ReadFromXML;
    using TSpirometryItemReadOnly::setDateTime;
    void setCustomIndex(int32_t value);
    void setValue(float value);
};

// The value the interpreter chose for a pseudo-day and the reading it came from. Neither is written
// to a file: the node holds only the date-time.
class TSpirometryInterpretedReadingReadOnly : public TSpirometryItemReadOnly
{
public:
    explicit TSpirometryInterpretedReadingReadOnly(TSpirometryInterpretedReadingBase *base)
        : TSpirometryItemReadOnly(base)
    {
    }
    float Reading() const { return Base()->FReading; }
    const TSpirometryReadingReadOnly *SolarReading() const { return Base()->FSolarReading; }
    void AssignFrom(const TJarnAccessListObject &source) override;

protected:
    TelvoEventType GetItemType() const override { return oeInterpretedReading; }
    void AssignFields(const TSpirometryItemReadOnly &source) override;
    TSpirometryInterpretedReadingBase *Base() const
    {
        return static_cast<TSpirometryInterpretedReadingBase *>(FBase);
    }
};

class TSpirometryInterpretedReading : public TSpirometryInterpretedReadingReadOnly
{
public:
    using TSpirometryInterpretedReadingReadOnly::TSpirometryInterpretedReadingReadOnly;
    using TSpirometryItemReadOnly::Copy;
    using TSpirometryItemReadOnly::ReadDescendantFromTDF;
    using TSpirometryItemReadOnly::ReadFromXML;
    using TSpirometryItemReadOnly::setDateTime;
    // Plain stores, no edit bracket.
    void setReading(float value) { Base()->FReading = value; }
    void setSolarReading(const TSpirometryReadingReadOnly *value) { Base()->FSolarReading = value; }
};

class TSpirometryReadingReadOnly : public TSpirometryItemReadOnly
{
public:
    explicit TSpirometryReadingReadOnly(TSpirometryReadingBase *base) : TSpirometryItemReadOnly(base) {}

    // Slots 0 to 10; the ten reading types use 0 to 9 and slot 10 stays 0.
    float getValue(TDFReadingType type) const { return Base()->FValues.at(static_cast<size_t>(type)); }
    T3S getMeterQuality(TDFReadingType type) const
    {
        return Base()->FMeterQuality.at(static_cast<size_t>(type));
    }
    TDFReadingCommentStatus Status() const { return Base()->FStatus; }
    const QString &UserName() const { return Base()->FUserName; }
    const QString &Comment() const { return Base()->FComment; }
    uint8_t NBlows() const { return Base()->FNBlows; }
    // An empty list shared by every reading without blows.
    const TSpirometryBlowListReadOnly *Blows() const;
    // Whether the reading has a review worth keeping: a comment that is not blank, or a status.
    bool SaveComment() const;

    // The reading's review block of the day file (when SaveComment holds), then its blows' section;
    // index is the reading's place in the timeline.
    void SaveCommentToDIF(TTextFile &f, int index) const;
    void SaveToTDF(TTextFile &f) const override;
    void SaveToOriginalTDF(TTextFile &f) const override;

    void AssignFrom(const TJarnAccessListObject &source) override;
    // The blow list's changes become edits of this reading.
    void AttachHook() override;

protected:
    TelvoEventType GetItemType() const override { return oeReading; }
    void AssignFields(const TSpirometryItemReadOnly &source) override;
    bool DescendantEqualTo(const TSpirometryItemReadOnly &other) const override;
    void AddDescendantNodes(pugi::xml_node node, const TTimelineXMLNames &names) const override;
    bool ReadDescendantFromXML(const pugi::xml_node &node, const pugi::xml_node &firstPart,
                               const TTimelineXMLNames &names, IProcessUserMessage &sink) override;
    bool ReadDescendantFromWritten(const TWrittenItem &item, const TTimelineXMLNames &names,
                                   IProcessUserMessage &sink) override;
    // A value read from the file, checked as setValue checks it.
    void ReadValue(TDFReadingType type, float value);
    // The ten values in the line's order; a bad PEF raises, a bad later value is reported and the
    // values after it stay 0.
    bool ReadDescendantFromTDF(TTextFile &f, IProcessUserMessage &sink) override;
    TSpirometryReadingBase *Base() const { return static_cast<TSpirometryReadingBase *>(FBase); }

private:
    friend class TSpirometryReadingContainer;
};

class TSpirometryReading : public TSpirometryReadingReadOnly
{
public:
    using TSpirometryItemReadOnly::Copy;
    using TSpirometryItemReadOnly::ReadFromXML;
    using TSpirometryItemReadOnly::setDateTime;
    using TSpirometryReadingReadOnly::ReadDescendantFromTDF;
    using TSpirometryReadingReadOnly::TSpirometryReadingReadOnly;

    // A value of 2147483647 or more, or not a number, raises and changes nothing.
    void setValue(TDFReadingType type, float value);
    void setMeterQuality(TDFReadingType type, T3S value);
    void setStatus(TDFReadingCommentStatus value);
    void setNBlows(uint8_t value);
    // Always an edit, even when nothing differs.
    void SetComment(TDFReadingCommentStatus status, const QString &userName, const QString &comment);
    TSpirometryBlowList *Blows() { return Base()->EditableBlows(); }
    // Appends a blow with a value for each reading type and takes the curves (either may be null).
    // More values than reading types is a range error, raised before anything changes.
    void AddBlow(T3S good, const std::vector<float> &values, const std::vector<TDFReadingType> &readingTypes,
                 std::unique_ptr<TSpirometryGraphContainer> vtGraph,
                 std::unique_ptr<TSpirometryGraphContainer> fvLoop);
    // Each value becomes the largest of that type among the blows not marked bad; 0 without any.
    void calculateAggregates();
};

// Containers

class TSpirometryContainer : public TJarnContainerListObject
{
public:
    // A new item of the kind with every field zero; a kind outside 1 to 9 raises ETDFException.
    static std::unique_ptr<TSpirometryContainer> FactoryCreate(TelvoEventType type);
    // A deep copy of the item.
    static std::unique_ptr<TSpirometryContainer> FactoryCreate(const TSpirometryItemReadOnly &item);
    // By node name, exactly; an unknown name raises ETDFException.
    static std::unique_ptr<TSpirometryContainer> FactoryCreate(const QString &nodeName);
    // By the older format's code; 8 is no kind and raises, a code outside 0 to 8 is a range error.
    static std::unique_ptr<TSpirometryContainer> FactoryCreateByTDFCode(int code);

    TSpirometryItemReadOnly *Locked() const
    {
        return static_cast<TSpirometryItemReadOnly *>(FReadOnly.get());
    }
    // The editable view seen through the class all views share; the typed containers give it typed.
    TSpirometryItemReadOnly *Editable() const
    {
        return static_cast<TSpirometryItemReadOnly *>(FEditable.get());
    }
    // Read from the base, not through the view: a timeline's order is checked at every change.
    TDateTime DateTime() const { return static_cast<const TSpirometryItemBase *>(FBase.get())->FDateTime; }
    // Raises "Dates before 1900 are not allowed" for a value before 1900 or not a number; otherwise
    // always an edit, so that the owning timeline re-sorts and tidies.
    void setDateTime(TDateTime value);
    // A plain store, for readers and builders before the item is in a list.
    void StoreDateTime(TDateTime value)
    {
        static_cast<TSpirometryItemBase *>(FBase.get())->FDateTime = value;
    }
    TelvoEventType ItemType() const { return Locked()->ItemType(); }
    // Reads an item node into the editable view; answers whether the item is kept.
    bool ReadFromXML(const pugi::xml_node &node, const TTimelineXMLNames &names, IProcessUserMessage &sink);
    // The same from the texts of an item in the writer's plainest form.
    bool ReadFromWritten(const TWrittenItem &item, const TTimelineXMLNames &names, IProcessUserMessage &sink);
    // Reads the kind's fields from the rest of a readings-file line; answers whether the item is kept.
    bool ReadFromTDF(TTextFile &f, IProcessUserMessage &sink);

    // Unchecked: the caller knows the kind.
    TSpirometryReadingContainer *AsReading();
    TSpirometryInterpretedReadingContainer *AsInterpretedReading();
    TSpirometryStartWorkContainer *AsStartWork();
    TSpirometryEventContainer *AsEvent();

protected:
    // Each kind's container holds its base and views as a member of its own (a timeline holds
    // thousands of items, and its copies in the analysis many more).
    TSpirometryContainer() = default;
};

// The container of every marker; the five without fields of their own use it as it is.
class TSpirometryEventContainer : public TSpirometryContainer
{
public:
    template <TelvoEventType Kind> static std::unique_ptr<TSpirometryEventContainer> Create();
    TSpirometryEventReadOnly *Locked() const
    {
        return static_cast<TSpirometryEventReadOnly *>(FReadOnly.get());
    }
    TSpirometryEventReadOnly *Editable() const
    {
        return static_cast<TSpirometryEventReadOnly *>(FEditable.get());
    }

protected:
    TSpirometryEventContainer() = default;
};

class TSpirometryStartWorkContainer : public TSpirometryEventContainer
{
public:
    TSpirometryStartWorkContainer();
    TSpirometryStartWorkReadOnly *Locked() const
    {
        return static_cast<TSpirometryStartWorkReadOnly *>(FReadOnly.get());
    }
    TSpirometryStartWork *Editable() const { return static_cast<TSpirometryStartWork *>(FEditable.get()); }

private:
    TJarnInsideRoles<TSpirometryStartWorkBase, TSpirometryStartWorkReadOnly, TSpirometryStartWork> FRoles;
};

class TSpirometryCustomContainer : public TSpirometryContainer
{
public:
    TSpirometryCustomContainer();
    TSpirometryCustomReadOnly *Locked() const
    {
        return static_cast<TSpirometryCustomReadOnly *>(FReadOnly.get());
    }
    TSpirometryCustom *Editable() const { return static_cast<TSpirometryCustom *>(FEditable.get()); }

private:
    TJarnInsideRoles<TSpirometryCustomBase, TSpirometryCustomReadOnly, TSpirometryCustom> FRoles;
};

class TSpirometryReadingContainer : public TSpirometryContainer
{
public:
    TSpirometryReadingContainer();
    // A copy of the reading, made at once rather than assigned field by field to a new one.
    explicit TSpirometryReadingContainer(const TSpirometryReadingReadOnly &reading);
    TSpirometryReadingReadOnly *Locked() const
    {
        return static_cast<TSpirometryReadingReadOnly *>(FReadOnly.get());
    }
    TSpirometryReading *Editable() const { return static_cast<TSpirometryReading *>(FEditable.get()); }

private:
    TJarnInsideRoles<TSpirometryReadingBase, TSpirometryReadingReadOnly, TSpirometryReading> FRoles;
};

class TSpirometryInterpretedReadingContainer : public TSpirometryContainer
{
public:
    TSpirometryInterpretedReadingContainer();
    TSpirometryInterpretedReadingReadOnly *Locked() const
    {
        return static_cast<TSpirometryInterpretedReadingReadOnly *>(FReadOnly.get());
    }
    TSpirometryInterpretedReading *Editable() const
    {
        return static_cast<TSpirometryInterpretedReading *>(FEditable.get());
    }

private:
    TJarnInsideRoles<TSpirometryInterpretedReadingBase, TSpirometryInterpretedReadingReadOnly,
                     TSpirometryInterpretedReading>
        FRoles;
};
