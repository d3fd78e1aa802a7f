/*
 * Makes timeline items by kind, XML element name or code, and copies, compares and edits them. A
 * container holds the fields together with a read-only and an editable face that work on those
 * same fields. Copying goes through AssignFrom, which checks the source's class, to AssignFields,
 * which casts without a check; comparing goes through EqualTo, which matches the kinds before
 * DescendantEqualTo casts. Setters store their value inside a TEditBracket. A reading's blow list
 * is made when first needed, and AttachHook ties it to its reading.
 */
#include "record/uobjects_timelineitems.h"

#include "foundation/fileio.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/readproblems.h"
#include "record/tdfexceptions.h"
#include "record/xmlvalues.h"

#include <cmath>

namespace {

// Indexed by TelvoEventType.
const char *const NodeNames[] = {nullptr,      "wakeup",  "startwork",          "endwork",       "gotobed",
                                 "medication", "reading", "interpretedreading", "discontinuity", "custom"};
// Stops at discontinuity, index 8: custom has no entry, so VShortEventDesc must refuse it before
// indexing.
const char *const ShortDescs[] = {"n", "w", "s", "e", "b", "i", "r", "ir", "d"};
// The null entries are nothing, reading and interpreted reading, which are not event markers;
// EventDesc tests for them before building a string.
const char *const EventDescs[] = {nullptr,    "Wake Up",   "Start Work",
                                  "End Work", "Go To Bed", "Taken Medication",
                                  nullptr,    nullptr,     "Discontinuity in Record"};

// Must stay equal to the number of entries in NodeNames, since it bounds both IsKind and the name
// search in FactoryCreate. The highest index is 9, custom.
constexpr int KindCount = 10;

// Leaves out oeNothing, whose name in NodeNames is null. Takes an int so that a number outside the
// enumeration can be tested too.
bool IsKind(int type)
{
    return type > oeNothing && type < KindCount;
}

// Builds the exception and leaves the throw to the caller. The message carries the kind's number
// because a refused kind may have no text.
Exception NotAnEventMarker(TelvoEventType type)
{
    return ETDFException(QStringLiteral("Not an event marker: ") + QString::number(type));
}

} // namespace

// Day 0 is 30 December 1899, so 1 January 1900 is 2.0 and 31 December 1899 at noon, 1.5, is
// refused. NaN needs its own test: it compares false with everything and would otherwise pass as a
// good date.
bool IsDateBefore1900(TDateTime value)
{
    return std::isnan(value) || value < 2.0;
}

// The limit is the midnight that ends 31 December 9999, so a time late on that day still counts as
// inside. NaN gives false here, unlike in IsDateBefore1900.
bool IsDateAfter9999(TDateTime value)
{
    static const TDateTime afterLast = EncodeDate(9999, 12, 31) + 1;
    return value >= afterLast;
}

// Throws for oeNothing and for numbers outside the table, so the result is a real element name.
// The timeline reader builds its first-letter table from these names, so two kinds must not begin
// with the same letter.
QString XMLNodeNameOf(TelvoEventType type)
{
    if (!IsKind(type))
        throw ETDFException(QStringLiteral("Unknown Event Type ") + QString::number(type) +
                            QStringLiteral(" in FactoryCreate."));
    return QString::fromLatin1(NodeNames[type]);
}

// Accepts oeNothing, which gives "n", and readings; custom lies past oeDiscontinuity and throws.
QString VShortEventDesc(TelvoEventType type)
{
    if (type < oeNothing || type > oeDiscontinuity)
        throw NotAnEventMarker(type);
    return QString::fromLatin1(ShortDescs[type]);
}

// Narrower than VShortEventDesc: the range test guards the index, then the null test turns away
// nothing and both sorts of reading.
QString EventDesc(TelvoEventType type)
{
    if (type < oeNothing || type > oeDiscontinuity || !EventDescs[type])
        throw NotAnEventMarker(type);
    return QString::fromLatin1(EventDescs[type]);
}

// Until a quality is set, a meter value counts as neither good nor bad.
TSpirometryReadingBase::TSpirometryReadingBase()
{
    FMeterQuality.fill(tsNotSure);
}

// The blows are copied into a list of this object's own, so later edits of one reading leave the
// other alone. FBlowsParent is not taken from the source: the copy belongs to another reading, and
// AttachHook supplies the right parent.
TSpirometryReadingBase::TSpirometryReadingBase(const TSpirometryReadingBase &from)
    : TSpirometryItemBase(), FStatus(from.FStatus), FUserName(from.FUserName), FComment(from.FComment),
      FValues(from.FValues), FMeterQuality(from.FMeterQuality), FNBlows(from.FNBlows)
{
    FDateTime = from.FDateTime;
    if (from.FBlows)
        EditableBlows()->Copy(*from.FBlows->Locked());
}

// Makes the list on first use, so a reading without blows carries none. A new list gets the parent
// that AttachHook stored; if the hook has not run yet, it sets the parent on the existing list
// later.
TSpirometryBlowList *TSpirometryReadingBase::EditableBlows()
{
    if (!FBlows) {
        FBlows = std::make_unique<TSpirometryBlowListContainer>();
        FBlows->Editable()->setParentAccessListObject(FBlowsParent);
    }
    return FBlows->Editable();
}

// TSpirometryItemReadOnly

const TSpirometryReadingReadOnly *TSpirometryItemReadOnly::AsReading() const
{
    // An unchecked cast, like its neighbours below: the caller must know from ItemType() that the
    // item is of this kind.
    return static_cast<const TSpirometryReadingReadOnly *>(this);
}

const TSpirometryInterpretedReadingReadOnly *TSpirometryItemReadOnly::AsInterpretedReading() const
{
    return static_cast<const TSpirometryInterpretedReadingReadOnly *>(this);
}

const TSpirometryStartWorkReadOnly *TSpirometryItemReadOnly::AsStartWork() const
{
    return static_cast<const TSpirometryStartWorkReadOnly *>(this);
}

const TSpirometryEventReadOnly *TSpirometryItemReadOnly::AsEvent() const
{
    return static_cast<const TSpirometryEventReadOnly *>(this);
}

// The kinds are compared first because the overrides of DescendantEqualTo cast the other item
// without a check; the short circuit keeps them from seeing a different kind.
bool TSpirometryItemReadOnly::EqualTo(const TSpirometryItemReadOnly &other) const
{
    return ItemType() == other.ItemType() && DescendantEqualTo(other);
}

bool TSpirometryItemReadOnly::DescendantEqualTo(const TSpirometryItemReadOnly &other) const
{
    return DateTime() == other.DateTime();
}

// The entry for a source whose class is not yet known: CheckedCast comes first, as AssignFields
// relies on the class being right. The descendants repeat this with their own class.
void TSpirometryItemReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    AssignFields(CheckedCast<TSpirometryItemReadOnly>(source));
}

// Copies between items of one kind. The kind is tested before the bracket opens, so a mismatch
// throws without starting an edit on this item.
void TSpirometryItemReadOnly::Copy(const TSpirometryItemReadOnly &source)
{
    if (source.ItemType() != ItemType())
        throw EInvalidCast(
            QStringLiteral("Invalid class typecast: %1 is not a %2").arg(source.ClassName(), ClassName()));
    const TEditBracket edit(*this);
    AssignFrom(source);
}

QString TSpirometryItemReadOnly::MessageDate() const
{
    // In this format "mm" is the month and "nn" the minutes: 5 March 2020 at 7:09 gives 05/03/2020
    // 07:09.
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), DateTime());
}

// Start work

void TSpirometryStartWorkReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    AssignFields(CheckedCast<TSpirometryStartWorkReadOnly>(source));
}

// The inherited fields go first, then the one this kind adds. The source must be a start of work,
// because AsStartWork does not check.
void TSpirometryStartWorkReadOnly::AssignFields(const TSpirometryItemReadOnly &source)
{
    TSpirometryEventReadOnly::AssignFields(source);
    Base()->FExposureIndex = source.AsStartWork()->ExposureIndex();
}

bool TSpirometryStartWorkReadOnly::DescendantEqualTo(const TSpirometryItemReadOnly &other) const
{
    return TSpirometryEventReadOnly::DescendantEqualTo(other) &&
           ExposureIndex() == other.AsStartWork()->ExposureIndex();
}

// An unchanged value returns before the bracket, so setting the same index again is not an edit.
// The other setters that compare first follow the same rule.
void TSpirometryStartWork::setExposureIndex(int32_t value)
{
    if (value == ExposureIndex())
        return;
    const TEditBracket edit(*this);
    Base()->FExposureIndex = value;
}

// Custom value

void TSpirometryCustomReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    AssignFields(CheckedCast<TSpirometryCustomReadOnly>(source));
}

void TSpirometryCustomReadOnly::AssignFields(const TSpirometryItemReadOnly &source)
{
    // Relies on AssignFrom, or on a caller that has matched the kinds, for the source being a
    // custom item.
    const auto &other = static_cast<const TSpirometryCustomReadOnly &>(source);
    TSpirometryItemReadOnly::AssignFields(other);
    Base()->FCustomIndex = other.CustomIndex();
    Base()->FValue = other.Value();
}

// The value is compared exactly, without a tolerance.
bool TSpirometryCustomReadOnly::DescendantEqualTo(const TSpirometryItemReadOnly &other) const
{
    const auto &custom = static_cast<const TSpirometryCustomReadOnly &>(other);
    return TSpirometryItemReadOnly::DescendantEqualTo(other) && CustomIndex() == custom.CustomIndex() &&
           Value() == custom.Value();
}

void TSpirometryCustom::setCustomIndex(int32_t value)
{
    if (value == CustomIndex())
        return;
    const TEditBracket edit(*this);
    Base()->FCustomIndex = value;
}

void TSpirometryCustom::setValue(float value)
{
    // Runs before the comparison and the bracket, so a value it rejects by throwing leaves the
    // item untouched.
    CheckedSingle(value);
    if (value == Value())
        return;
    const TEditBracket edit(*this);
    Base()->FValue = value;
}

// Interpreted reading

void TSpirometryInterpretedReadingReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    AssignFields(CheckedCast<TSpirometryInterpretedReadingReadOnly>(source));
}

// Copies the two readings this kind adds to the date.
void TSpirometryInterpretedReadingReadOnly::AssignFields(const TSpirometryItemReadOnly &source)
{
    const TSpirometryInterpretedReadingReadOnly &other = *source.AsInterpretedReading();
    TSpirometryItemReadOnly::AssignFields(other);
    Base()->FSolarReading = other.SolarReading();
    Base()->FReading = other.Reading();
}

// Reading

bool TSpirometryReadingReadOnly::SaveComment() const
{
    // A comment of blanks alone does not count, but a status other than rcsUnassigned is worth
    // saving even with no text.
    return !Comment().trimmed().isEmpty() || Status() != rcsUnassigned;
}

// Writes the comment block, if there is one to save, and then the blows; both carry the same
// index, which ties them to their reading. The blows do not depend on the comment.
void TSpirometryReadingReadOnly::SaveCommentToDIF(TTextFile &f, int index) const
{
    if (SaveComment()) {
        // The order of this list is the order of the lines in the file. The comment is written
        // trimmed, the user name as it stands.
        for (const QString &line :
             {QStringLiteral("RECORDCOMMENT:"),
              QStringLiteral("STATUS:") + QString::number(ReadingCommentStatusToTDFCode(Status())),
              QStringLiteral("INDEX:") + QString::number(index), QStringLiteral("USERNAME:") + UserName(),
              QStringLiteral("COMMENTS:") + Comment().trimmed(), QStringLiteral(":ENDCOMMENTS:"),
              QStringLiteral("ENDRECORDCOMMENT:")}) {
            WriteText(f, line);
            WriteLineBreak(f);
        }
    }
    if (Blows()->Count() > 0)
        Blows()->SaveToDIF(f, index);
}

void TSpirometryReadingReadOnly::AssignFrom(const TJarnAccessListObject &source)
{
    AssignFields(CheckedCast<TSpirometryReadingReadOnly>(source));
}

// Works on the bases directly, so values and qualities are copied whole rather than through the
// setters, which would open a bracket for each change. A source without blows hands over the
// shared empty list from Blows(), so there is no null to handle.
void TSpirometryReadingReadOnly::AssignFields(const TSpirometryItemReadOnly &source)
{
    const TSpirometryReadingReadOnly &other = *source.AsReading();
    TSpirometryItemReadOnly::AssignFields(other);
    TSpirometryReadingBase *base = Base();
    const TSpirometryReadingBase *from = other.Base();
    base->FMeterQuality = from->FMeterQuality;
    base->FValues = from->FValues;
    // Copying no blows onto none changes nothing, unless the copy is an edit of a reading in a list.
    if (from->FBlows || base->FBlows || base->FBlowsParent)
        base->EditableBlows()->Copy(*other.Blows());
    base->FStatus = from->FStatus;
    base->FComment = from->FComment;
    base->FUserName = from->FUserName;
    base->FNBlows = from->FNBlows;
}

// Covers both orders of events: the stored parent serves a list that EditableBlows makes later,
// and a list that already exists is given its parent now.
void TSpirometryReadingReadOnly::AttachHook()
{
    Base()->FBlowsParent = this;
    if (Base()->FBlows)
        Base()->FBlows->Editable()->setParentAccessListObject(this);
}

// Does not return null. Readings without blows share one empty list, so looking at them allocates
// nothing. Don't keep the pointer across an edit: a list made later by EditableBlows is a
// different object.
const TSpirometryBlowListReadOnly *TSpirometryReadingReadOnly::Blows() const
{
    if (Base()->FBlows)
        return Base()->FBlows->Locked();
    static const TSpirometryBlowListContainer none;
    return none.Locked();
}

bool TSpirometryReadingReadOnly::DescendantEqualTo(const TSpirometryItemReadOnly &other) const
{
    if (!TSpirometryItemReadOnly::DescendantEqualTo(other))
        return false;
    const TSpirometryReadingReadOnly &reading = *other.AsReading();
    // Values are compared exactly, and a NaN differs even from itself, so a reading holding one is
    // unequal to its own copy.
    for (TDFReadingType type : AllReadingTypes)
        if (getValue(type) != reading.getValue(type) ||
            getMeterQuality(type) != reading.getMeterQuality(type))
            return false;
    return Blows()->Equal(*reading.Blows()) && Comment() == reading.Comment() &&
           UserName() == reading.UserName() && Status() == reading.Status() && NBlows() == reading.NBlows();
}

void TSpirometryReading::setValue(TDFReadingType type, float value)
{
    // Checked before the comparison and the bracket, so a throw here leaves the reading unchanged.
    CheckReadingValue(value);
    if (value == getValue(type))
        return;
    const TEditBracket edit(*this);
    Base()->FValues.at(static_cast<size_t>(type)) = value;
}

void TSpirometryReading::setMeterQuality(TDFReadingType type, T3S value)
{
    if (value == getMeterQuality(type))
        return;
    const TEditBracket edit(*this);
    Base()->FMeterQuality.at(static_cast<size_t>(type)) = value;
}

void TSpirometryReading::setStatus(TDFReadingCommentStatus value)
{
    if (value == Status())
        return;
    const TEditBracket edit(*this);
    Base()->FStatus = value;
}

void TSpirometryReading::setNBlows(uint8_t value)
{
    if (value == NBlows())
        return;
    const TEditBracket edit(*this);
    Base()->FNBlows = value;
}

// Sets the three parts under one bracket, so they change as a single edit. There is no test for
// equal values: a repeated call is an edit again.
void TSpirometryReading::SetComment(TDFReadingCommentStatus status, const QString &userName,
                                    const QString &comment)
{
    const TEditBracket edit(*this);
    Base()->FStatus = status;
    Base()->FUserName = userName;
    Base()->FComment = comment;
}

// Pairs values[k] with readingTypes[k]. Fewer values than types is allowed: three values with five
// types set the first three. More values than types throws before a blow is made. Both graphs pass
// into the blow's ownership.
void TSpirometryReading::AddBlow(T3S good, const std::vector<float> &values,
                                 const std::vector<TDFReadingType> &readingTypes,
                                 std::unique_ptr<TSpirometryGraphContainer> vtGraph,
                                 std::unique_ptr<TSpirometryGraphContainer> fvLoop)
{
    if (values.size() > readingTypes.size())
        throw ERangeError(QStringLiteral("Range check error"));
    auto container = std::make_unique<TSpirometryBlowContainer>();
    // Taken before Add, which receives the owning pointer itself; the blow is filled through this
    // pointer afterwards and the container variable is not used again.
    TSpirometryBlow *blow = container->Editable();
    Blows()->Add(container);
    for (size_t k = 0; k < values.size(); ++k)
        blow->setValue(readingTypes[k], values[k]);
    blow->setGood(good);
    blow->setVTGraph(std::move(vtGraph));
    blow->setFVLoop(std::move(fvLoop));
}

// Replaces the reading's values with the highest of its blows, slot by slot. Blows marked tsNo are
// passed over, while tsNotSure counts: 400, 450 marked tsNo and 420 give 420. Values set before
// are lost, and with no usable blow the result is 0.
void TSpirometryReading::calculateAggregates()
{
    const TEditBracket edit(*this);
    TReadingValues &values = Base()->FValues;
    values.fill(0);
    // The read-only Blows gives the shared empty list when there are no blows, so the loop simply
    // does not run.
    const TSpirometryBlowListReadOnly *blows = TSpirometryReadingReadOnly::Blows();
    for (int i = 0; i < blows->Count(); ++i) {
        const TSpirometryBlowReadOnly *blow = blows->getReadOnly(i);
        if (blow->Good() == tsNo)
            continue;
        for (size_t slot = 0; slot < values.size(); ++slot) {
            // The slot number is the reading type's own number, as in setValue.
            const float value = blow->getValue(static_cast<TDFReadingType>(slot));
            // A NaN is taken over on purpose of the second test and then stays, because no later
            // value compares greater than it.
            if (value > values[slot] || std::isnan(value))
                values[slot] = value;
        }
    }
}

// Containers

namespace {

// The container of one kind of marker without fields of its own.
template <TelvoEventType Kind> class TSpirometryMarkerContainer : public TSpirometryEventContainer
{
public:
    TSpirometryMarkerContainer() { UseInsideRoles(FRoles); }

private:
    // Belongs to the derived class, so it is built after the base class; that is why
    // UseInsideRoles is called from the constructor body and not by the base.
    TJarnInsideRoles<TSpirometryEventBase, TSpirometryMarkerReadOnly<Kind>, TSpirometryMarker<Kind>> FRoles;
};

} // namespace

// Defined here rather than in a header, so it exists for the kinds that FactoryCreate asks for
// below. A call from another source file for a further kind would not link.
template <TelvoEventType Kind> std::unique_ptr<TSpirometryEventContainer> TSpirometryEventContainer::Create()
{
    return std::make_unique<TSpirometryMarkerContainer<Kind>>();
}

TSpirometryStartWorkContainer::TSpirometryStartWorkContainer()
{
    UseInsideRoles(FRoles);
}

TSpirometryCustomContainer::TSpirometryCustomContainer()
{
    UseInsideRoles(FRoles);
}

TSpirometryReadingContainer::TSpirometryReadingContainer()
{
    UseInsideRoles(FRoles);
}

// Copies the fields while FRoles is being built, instead of making an empty reading and assigning
// to it. The roles are registered afterwards, once they exist.
TSpirometryReadingContainer::TSpirometryReadingContainer(const TSpirometryReadingReadOnly &reading)
    : FRoles{*reading.Base()}
{
    UseInsideRoles(FRoles);
}

TSpirometryInterpretedReadingContainer::TSpirometryInterpretedReadingContainer()
{
    UseInsideRoles(FRoles);
}

// The one place that pairs a kind with its container class; the other factories come here, apart
// from the short cut for readings. A new kind needs a case here as well as its entry in NodeNames.
// oeNothing and unknown numbers throw, so the result is not null.
std::unique_ptr<TSpirometryContainer> TSpirometryContainer::FactoryCreate(TelvoEventType type)
{
    switch (type) {
    case oeWakeUp:
        return TSpirometryEventContainer::Create<oeWakeUp>();
    case oeStartWork:
        return std::make_unique<TSpirometryStartWorkContainer>();
    case oeEndWork:
        return TSpirometryEventContainer::Create<oeEndWork>();
    case oeGoToBed:
        return TSpirometryEventContainer::Create<oeGoToBed>();
    case oeMedication:
        return TSpirometryEventContainer::Create<oeMedication>();
    case oeReading:
        return std::make_unique<TSpirometryReadingContainer>();
    case oeInterpretedReading:
        return std::make_unique<TSpirometryInterpretedReadingContainer>();
    case oeDiscontinuity:
        return TSpirometryEventContainer::Create<oeDiscontinuity>();
    case oeCustom:
        return std::make_unique<TSpirometryCustomContainer>();
    default:
        throw ETDFException(QStringLiteral("Unknown Event Type ") + QString::number(type) +
                            QStringLiteral(" in FactoryCreate."));
    }
}

// Gives a separate item with the same fields, owned by the caller.
std::unique_ptr<TSpirometryContainer> TSpirometryContainer::FactoryCreate(const TSpirometryItemReadOnly &item)
{
    const TelvoEventType type = item.ItemType();
    // Readings, most of a timeline, are made as copies at once.
    if (type == oeReading)
        return std::make_unique<TSpirometryReadingContainer>(*item.AsReading());
    std::unique_ptr<TSpirometryContainer> container = FactoryCreate(type);
    // Of the item's own kind: its fields need no cast.
    container->Editable()->AssignFields(item);
    return container;
}

// Names must match exactly, including case: "reading" is found at 6, "Reading" throws. The search
// starts at oeWakeUp because the entry before it is null. The timeline reader comes here with
// names it could not match, to get the exception that quotes them.
std::unique_ptr<TSpirometryContainer> TSpirometryContainer::FactoryCreate(const QString &nodeName)
{
    for (int type = oeWakeUp; type < KindCount; ++type)
        if (nodeName == QLatin1String(NodeNames[type]))
            return FactoryCreate(static_cast<TelvoEventType>(type));
    throw ETDFException(QStringLiteral("Unknown Event Type ") + nodeName +
                        QStringLiteral(" in FactoryCreate."));
}

// A code that maps to a kind without a container ends in the exception of FactoryCreate.
std::unique_ptr<TSpirometryContainer> TSpirometryContainer::FactoryCreateByTDFCode(int code)
{
    return FactoryCreate(TDFCodeToEventType(code));
}

// Refuses NaN as well as early dates, before the edit begins. The date is written into the base,
// which the read-only and editable faces share.
void TSpirometryContainer::setDateTime(TDateTime value)
{
    if (IsDateBefore1900(value))
        throw Exception(QStringLiteral("Dates before 1900 are not allowed"));
    const TEditBracket edit(*Editable());
    static_cast<TSpirometryItemBase *>(FBase.get())->FDateTime = value;
}

// Unchecked, like the item casts: the container must have been made for this kind.
TSpirometryReadingContainer *TSpirometryContainer::AsReading()
{
    return static_cast<TSpirometryReadingContainer *>(this);
}

TSpirometryInterpretedReadingContainer *TSpirometryContainer::AsInterpretedReading()
{
    return static_cast<TSpirometryInterpretedReadingContainer *>(this);
}

TSpirometryStartWorkContainer *TSpirometryContainer::AsStartWork()
{
    return static_cast<TSpirometryStartWorkContainer *>(this);
}

TSpirometryEventContainer *TSpirometryContainer::AsEvent()
{
    return static_cast<TSpirometryEventContainer *>(this);
}
