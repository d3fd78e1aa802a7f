// The XML forms of uobjects_timelineitems.h.

#include "record/uobjects_timelineitems.h"

#include "record/readproblems.h"
#include "record/tdfexceptions.h"
#include "record/writtentimeline.h"
#include "record/xmlvalues.h"

#include <pugixml.hpp>

#include <array>
#include <bit>

namespace {

// "pef", "fev1" ...: the element names of the reading types, made once.
const std::array<QByteArray, ReadingTypeCount> &TypeNodeNames()
{
    // Built on the first call and then shared. Each name sits at its type's enumeration value, so
    // a name's position, a bit of the found-types mask and a slot of a node array all mean the
    // same type.
    static const std::array<QByteArray, ReadingTypeCount> names = [] {
        std::array<QByteArray, ReadingTypeCount> result;
        for (TDFReadingType type : AllReadingTypes)
            result.at(static_cast<size_t>(type)) = ReadingTypeInfo(type).Name.toLower().toUtf8();
        return result;
    }();
    return names;
}

const QByteArray &TypeNodeName(TDFReadingType type)
{
    return TypeNodeNames().at(static_cast<size_t>(type));
}

// Turns a stored index into the name that goes into the file. With three names, 0 to 2 are
// accepted; -1 and 3 raise, so that no item is written under a wrong or empty name.
QString DescriptionAt(const QStringList &descriptions, int32_t index)
{
    if (index < 0 || index >= descriptions.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return descriptions.at(index);
}

} // namespace

// Makes the element under the kind's own name, writes the date-time and leaves the rest to the
// kind's AddDescendantNodes. The date-time must stay first: ReadFromXML takes its short path only
// when it finds it there.
void TSpirometryItemReadOnly::AddNode(pugi::xml_node parent, const TTimelineXMLNames &names) const
{
    pugi::xml_node node = NodeNew(parent, XMLNodeName().toUtf8().constData());
    WriteDateTime(node, "datetime", DateTime());
    AddDescendantNodes(node, names);
}

// A kind with no fields of its own keeps this and has only a date-time in the file.
void TSpirometryItemReadOnly::AddDescendantNodes(pugi::xml_node, const TTimelineXMLNames &) const {}

// The default for kinds without fields: nothing to read counts as success. A false result is for
// an item that is to be left out, as a custom value without any timeline is.
bool TSpirometryItemReadOnly::ReadDescendantFromXML(const pugi::xml_node &, const pugi::xml_node &,
                                                    const TTimelineXMLNames &, IProcessUserMessage &)
{
    return true;
}

bool TSpirometryItemReadOnly::ReadDescendantFromWritten(const TWrittenItem &, const TTimelineXMLNames &,
                                                        IProcessUserMessage &)
{
    return true;
}

bool TSpirometryItemReadOnly::ReadFromWritten(const TWrittenItem &item, const TTimelineXMLNames &names,
                                              IProcessUserMessage &sink)
{
    // The date-time is stored before the kind's fields are read, because their problem messages
    // quote it through MessageDate().
    FBase->FDateTime = TextAsDateTime(item.DateTime);
    return ReadDescendantFromWritten(item, names, sink);
}

bool TSpirometryItemReadOnly::ReadFromXML(const pugi::xml_node &node, const TTimelineXMLNames &names,
                                          IProcessUserMessage &sink)
{
    // The writer puts the date-time first: the kind's elements are then looked for after it, as it is
    // none of them.
    const pugi::xml_node first = node.first_child();
    // The first child can also be null or something other than an element, hence the type test
    // before the name is compared.
    const bool writtenFirst = first.type() == pugi::node_element && NameBytesAre(first.name(), "datetime");
    const pugi::xml_node dateTime = writtenFirst ? first : NodeByName(node, QByteArrayLiteral("datetime"));
    // No default is taken for a missing date-time: the item raises, whereas a missing exposure or
    // custom name is only reported.
    if (!dateTime)
        throw EInvalidXML(QStringLiteral("TReadOnlyTDFRecord.ReadFromXML: No datetime node"));
    FBase->FDateTime = ValueAsDateTime(dateTime);
    // When the date-time was not first, the search for the kind's elements starts at the very
    // first child, so those standing before the date-time are found too.
    return ReadDescendantFromXML(node, writtenFirst ? first.next_sibling() : first, names, sink);
}

void TSpirometryStartWorkReadOnly::AddDescendantNodes(pugi::xml_node node,
                                                      const TTimelineXMLNames &names) const
{
    // The file holds the exposure's name, not its index, so reading depends on the name being in
    // the list and not on its position. An index outside the list raises after the element and its
    // date-time have been added to the parent.
    WriteString(node, "exposure", DescriptionAt(names.WorkExposures, ExposureIndex()));
}

bool TSpirometryStartWorkReadOnly::ReadDescendantFromXML(const pugi::xml_node &node, const pugi::xml_node &,
                                                         const TTimelineXMLNames &names,
                                                         IProcessUserMessage &sink)
{
    // The setters belong to the editable class. The cast holds because the container makes this
    // call through Editable(), so the object really is of that class.
    auto *self = static_cast<TSpirometryStartWork *>(this);
    const pugi::xml_node exposure = NodeByName(node, QByteArrayLiteral("exposure"));
    if (!exposure) {
        ReportReadProblem(sink, QStringLiteral("InvalidXML: Exposure node missing under ") + XMLNodeName() +
                                    QStringLiteral(" at ") + MessageDate() +
                                    QStringLiteral(" in txf file. The first work exposure will be used"));
        self->setExposureIndex(0);
        return true;
    }
    // The first exposure's name as written is the usual case: it is the first match, seen at once.
    if (!names.WorkExposures.isEmpty() && ValueIsPlainText(exposure, names.WorkExposures.first())) {
        self->setExposureIndex(0);
        return true;
    }
    // Any other name is looked up in the whole list, and an unknown one is reported there. The
    // item is kept in either case, hence the fixed true result.
    ReadExposure(ValueAsString(exposure), names, sink);
    return true;
}

// The counterpart of ReadDescendantFromXML for an item already taken apart into texts. It has no
// message of its own for an absent exposure: whatever is not the first name goes to ReadExposure
// as text.
bool TSpirometryStartWorkReadOnly::ReadDescendantFromWritten(const TWrittenItem &item,
                                                             const TTimelineXMLNames &names,
                                                             IProcessUserMessage &sink)
{
    if (!names.WorkExposures.isEmpty() && BytesArePlainText(item.Exposure, names.WorkExposures.first()))
        static_cast<TSpirometryStartWork *>(this)->setExposureIndex(0);
    else
        ReadExposure(QString::fromUtf8(item.Exposure), names, sink);
    return true;
}

void TSpirometryStartWorkReadOnly::ReadExposure(const QString &name, const TTimelineXMLNames &names,
                                                IProcessUserMessage &sink)
{
    // -1 stands for no match and also keeps the loop going, so the first match ends it. Both
    // comparisons are made at each position: with "Dust" before "dust" in the list, the text
    // "dust" gives index 0.
    int index = -1;
    // The name as written matches exactly, which is quickly seen; another letter case is compared too.
    for (int i = 0; i < names.WorkExposures.size() && index < 0; ++i)
        if (names.WorkExposures.at(i) == name ||
            names.WorkExposures.at(i).compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        ReportReadProblem(sink, QStringLiteral("Invalid XML: Invalid Exposure Node ") + name +
                                    QStringLiteral(" in txf file at ") + MessageDate() +
                                    QStringLiteral(". The first work exposure will be used"));
    static_cast<TSpirometryStartWork *>(this)->setExposureIndex(index < 0 ? 0 : index);
}

void TSpirometryCustomReadOnly::AddDescendantNodes(pugi::xml_node node, const TTimelineXMLNames &names) const
{
    // The timeline is written by name, as the exposure is. The value is written even when it is 0,
    // since the reader reports a missing value element as a problem.
    WriteString(node, "name", DescriptionAt(names.CustomTimelines, CustomIndex()));
    WriteFloat(node, "value", Value());
}

bool TSpirometryCustomReadOnly::ReadDescendantFromXML(const pugi::xml_node &node, const pugi::xml_node &,
                                                      const TTimelineXMLNames &names,
                                                      IProcessUserMessage &sink)
{
    auto *self = static_cast<TSpirometryCustom *>(this);
    // The first type of custom data that a value without its own would go with does not exist.
    if (names.CustomTimelines.isEmpty()) {
        ReportReadProblem(sink, QStringLiteral("Invalid XML: No custom timeline for the custom value at ") +
                                    MessageDate() +
                                    QStringLiteral(" in txf file. The value has been left out."));
        // The one case in which this reader gives false. Index 0 would point at nothing in an
        // empty list, so there is no fallback here as there is for the problems below.
        return false;
    }
    const pugi::xml_node name = NodeByName(node, QStringLiteral("name"));
    if (!name) {
        // Without its timeline the value means nothing: it is not read.
        ReportReadProblem(
            sink, QStringLiteral("InvalidXML: Name node missing under ") + XMLNodeName() +
                      QStringLiteral(" at ") + MessageDate() +
                      QStringLiteral(" in txf file. This will be put with the first type of custom data"));
        self->setCustomIndex(0);
        return true;
    }
    const QString text = ValueAsString(name);
    // Unlike exposure names, timeline names must match in letter case as well: "Dose" does not
    // find "dose", and the value then goes to the first timeline with a message.
    const int index = names.CustomTimelines.indexOf(text);
    if (index < 0)
        ReportReadProblem(sink, QStringLiteral("Invalid XML: Invalid Name Node ") + text +
                                    QStringLiteral(" in txf file at ") + MessageDate() +
                                    QStringLiteral(".  This will be put with the first type of custom data"));
    self->setCustomIndex(index < 0 ? 0 : index);

    const pugi::xml_node value = NodeByName(node, QStringLiteral("value"));
    if (!value) {
        ReportReadProblem(sink, QStringLiteral("InvalidXML: Value node missing under ") + XMLNodeName() +
                                    QStringLiteral(" at ") + MessageDate() +
                                    QStringLiteral(" in txf file. A value of zero will be used."));
        self->setValue(0);
        return true;
    }
    // Stays 0 when the conversion below raises, because the assignment is then never made; that is
    // the zero the message speaks of.
    float number = 0;
    try {
        // Only a conversion error is turned into a message. Any other exception leaves this
        // method, as does one from setValue, which is called outside the try block.
        number = ValueAsSingle(value);
    } catch (const EConvertError &) {
        ReportReadProblem(sink, QStringLiteral("InvalidXML: Cannot convert \"value\" to a number under") +
                                    XMLNodeName() + QStringLiteral(" at ") + MessageDate() +
                                    QStringLiteral(" in txf file. A value of zero will be used."));
    }
    self->setValue(number);
    return true;
}

void TSpirometryReadingReadOnly::AddDescendantNodes(pugi::xml_node node, const TTimelineXMLNames &) const
{
    // A count of 0 is left out, and the reader sets the count only when the element is there.
    if (NBlows() != 0)
        WriteInteger(node, "nblows", NBlows());
    pugi::xml_node qualities = NodeNew(node, "qualitycriteria");
    // Types whose quality is tsNotSure get no element, so the qualitycriteria element can be
    // empty. The reader leaves the quality of an absent type as it was.
    for (TDFReadingType type : AllReadingTypes)
        if (getMeterQuality(type) != tsNotSure)
            WriteString(qualities, TypeNodeName(type).constData(), T3SToXMLText(getMeterQuality(type)));
    pugi::xml_node values = NodeNew(node, "values");
    // Zero values are left out, except PEF, which is written even at 0. A reading with PEF 0, FEV1
    // 2.5 and FVC 0 gets a pef and an fev1 element and no fvc. The values element itself must be
    // present, as the reader raises without it.
    for (TDFReadingType type : AllReadingTypes)
        if (type == ortPEF || getValue(type) != 0)
            WriteFloat(values, TypeNodeName(type).constData(), getValue(type));
    if (SaveComment()) {
        // The user name and the text are written only when not empty, but the status goes with
        // every comment that is saved.
        pugi::xml_node comment = NodeNew(node, "comment");
        if (!UserName().isEmpty())
            WriteString(comment, "username", UserName());
        if (!Comment().isEmpty())
            WriteString(comment, "comment", Comment());
        WriteString(comment, "status", ReadingCommentStatusToString(Status()));
    }
    // The element is made for every reading, so its presence does not show that there are blows;
    // the reader therefore also looks for a first child.
    Blows()->AddNode(NodeNew(node, "blows"));
}

bool TSpirometryReadingReadOnly::ReadDescendantFromXML(const pugi::xml_node &,
                                                       const pugi::xml_node &firstPart,
                                                       const TTimelineXMLNames &, IProcessUserMessage &sink)
{
    auto *self = static_cast<TSpirometryReading *>(this);
    // Every element of a reading is looked for in one pass over its children.
    enum TPart
    {
        // The order must be that of partNames below: bit i of the found mask and parts[i] belong
        // to name i. A new part needs its entry in both, before PartCount.
        pNBlows,
        pQualityCriteria,
        pMeterQuality,
        pValues,
        pComment,
        pBlows,
        PartCount
    };
    static const std::array<QByteArray, PartCount> partNames = {
        QByteArrayLiteral("nblows"), QByteArrayLiteral("qualitycriteria"), QByteArrayLiteral("meterquality"),
        QByteArrayLiteral("values"), QByteArrayLiteral("comment"),         QByteArrayLiteral("blows")};
    // Null nodes copied, not made: each node's constructor is a call into the parser's library.
    static const std::array<pugi::xml_node, PartCount> noParts;
    static const std::array<pugi::xml_node, ReadingTypeCount> noValues;
    std::array<pugi::xml_node, PartCount> parts = noParts;
    // Bit i of the result is set when part i was found. An item with qualitycriteria, values and
    // blows has bits 1, 3 and 5, which is 2 + 8 + 32 = 42.
    const uint64_t foundParts = NodesByNamesFrom(firstPart, partNames, parts);
    const auto found = [](uint64_t mask, size_t i) { return ((mask >> i) & 1) != 0; };

    if (found(foundParts, pNBlows)) {
        // The range is checked before the value is narrowed to eight bits; otherwise 256 would be
        // stored as 0 and -1 as 255.
        const int32_t count = ValueAsInteger(parts[pNBlows]);
        if (count < 0 || count > 255)
            throw ERangeError(QStringLiteral("Range check error"));
        self->setNBlows(static_cast<uint8_t>(count));
    }
    // The writer names the element "qualitycriteria"; "meterquality" is read as well.
    std::array<pugi::xml_node, ReadingTypeCount> byType = noValues;
    if (found(foundParts, pQualityCriteria) || found(foundParts, pMeterQuality)) {
        // If both names are present, qualitycriteria is used and meterquality is ignored.
        const pugi::xml_node &qualities =
            parts[found(foundParts, pQualityCriteria) ? pQualityCriteria : pMeterQuality];
        const uint64_t foundTypes = NodesByNames(qualities, TypeNodeNames(), byType);
        for (TDFReadingType type : AllReadingTypes)
            if (found(foundTypes, static_cast<size_t>(type)))
                self->setMeterQuality(type,
                                      XMLTextToT3S(ValueAsString(byType.at(static_cast<size_t>(type)))));
    }

    if (!found(foundParts, pValues))
        throw EInvalidXML(QStringLiteral("TTDFReading.ReadDescendantFromXML: no values node"));
    // The array that held the quality nodes is used again for the values. A slot may therefore be
    // read only where foundTypes, the mask of this search, has its bit.
    const uint64_t foundTypes = NodesByNames(parts[pValues], TypeNodeNames(), byType);
    // The types found, in the order of the enumeration.
    for (uint64_t left = foundTypes; left != 0; left &= left - 1) {
        const auto type = static_cast<TDFReadingType>(std::countr_zero(left));
        // A value that cannot be converted or is refused raises out of the whole item and is not
        // reported to the sink here; the parts read before it are already stored.
        ReadValue(type, ValueAsSingle(byType.at(static_cast<size_t>(type))));
    }

    if (found(foundParts, pComment)) {
        // The three texts go straight into the base's fields, without setters. Each is optional,
        // and an absent one leaves its field as it was.
        const pugi::xml_node &comment = parts[pComment];
        if (const pugi::xml_node userName = NodeByName(comment, QStringLiteral("username")))
            Base()->FUserName = ValueAsString(userName);
        if (const pugi::xml_node text = NodeByName(comment, QStringLiteral("comment")))
            Base()->FComment = ValueAsString(text);
        if (const pugi::xml_node status = NodeByName(comment, QStringLiteral("status")))
            Base()->FStatus = StringToReadingCommentStatus(ValueAsString(status));
    }
    // The date in the blows' messages is written out only for a reading that has blows.
    if (found(foundParts, pBlows) && parts[pBlows].first_child())
        self->Blows()->ReadFromXML(parts[pBlows], sink, MessageDate());
    return true;
}

// Takes only the values from the item: the number of blows, the qualities, the comment and the
// blows are not touched, and nothing is reported. A ValueTypes mask of 5 (binary 101) reads the
// texts of types 0 and 2.
bool TSpirometryReadingReadOnly::ReadDescendantFromWritten(const TWrittenItem &item,
                                                           const TTimelineXMLNames &, IProcessUserMessage &)
{
    for (uint32_t left = item.ValueTypes; left != 0; left &= left - 1) {
        const auto type = static_cast<TDFReadingType>(std::countr_zero(left));
        ReadValue(type, TextAsSingle(item.ValueTexts.at(static_cast<size_t>(type))));
    }
    return true;
}

void TSpirometryReadingReadOnly::ReadValue(TDFReadingType type, float value)
{
    // A reading not yet in a list (as the timeline's reader makes them) takes its values as setValue
    // checks them, without the edit bracket that would tell no list.
    if (ParentList()) {
        // A reading in a list goes through setValue, so that the list learns of the change.
        static_cast<TSpirometryReading *>(this)->setValue(type, value);
    } else {
        // The check comes before the store, so a refused value leaves the old one in place.
        CheckReadingValue(value);
        Base()->FValues.at(static_cast<size_t>(type)) = value;
    }
}

// Reading needs the editable view, which the container hands out. The result must be passed on,
// since false means that the item is to be left out.
bool TSpirometryContainer::ReadFromWritten(const TWrittenItem &item, const TTimelineXMLNames &names,
                                           IProcessUserMessage &sink)
{
    return Editable()->ReadFromWritten(item, names, sink);
}

bool TSpirometryContainer::ReadFromXML(const pugi::xml_node &node, const TTimelineXMLNames &names,
                                       IProcessUserMessage &sink)
{
    return Editable()->ReadFromXML(node, names, sink);
}
