// The demographic header's XML form: the children of a record's "demographic" element.

#include "record/uobjects_demographic.h"

#include "foundation/brackets.h"
#include "foundation/uiusermessageprocessor.h"
#include "record/readproblems.h"
#include "record/xmlvalues.h"

namespace {

// Children of "predicteds" and of the limits are named by the reading type's lower-cased name.
QByteArray ReadingTypeNodeName(int type)
{
    // The writer and the reader both build the node name here, so a saved value is found again
    // only while this one rule serves both. The result is UTF-8, which is why the reader turns it
    // back with fromUtf8 before searching.
    return ReadingTypeInfo(static_cast<TDFReadingType>(type)).Name.toLower().toUtf8();
}

// Zero stands for "no value" and is left out, so a stored zero and a value never set look the same
// in the XML. The element itself is created even when it ends up with no children.
void WriteReadingTypeValues(pugi::xml_node parent, const char *name, const TReadingTypeValues &values)
{
    pugi::xml_node element = NodeNew(parent, name);
    // Walks the types by index, which is also the position in the array. With values 0, 5.5 and 0
    // for the first three types, only the second type gets a child.
    for (int type = 0; type < ReadingTypeCount; ++type)
        if (values[static_cast<size_t>(type)] != 0)
            WriteFloat(element, ReadingTypeNodeName(type).constData(), values[static_cast<size_t>(type)]);
}

// Hands each value found to the setter, so one loop serves the predicteds and both limits. A type
// without a child, or whose child gives no usable number, causes no setter call and keeps the
// value the target already has.
template <class Setter>
void ReadReadingTypeValues(const pugi::xml_node &element, IProcessUserMessage &sink, Setter set)
{
    // A missing element arrives as a null node, which tests false. Callers can therefore pass a
    // lookup result straight in without checking it.
    if (!element)
        return;
    // Looks up each known type by name instead of walking the children, so the order in the XML
    // does not matter and a child with an unknown name is passed over without a message.
    for (int type = 0; type < ReadingTypeCount; ++type)
        if (pugi::xml_node child = NodeByName(element, QString::fromUtf8(ReadingTypeNodeName(type))))
            if (const std::optional<float> value = HeaderSingle(child, sink))
                set(static_cast<TDFReadingType>(type), *value);
}

// "jobs" holds one "job" per entry with its "name" (and, for jobs, the "exposed" flag).
void WriteStringList(pugi::xml_node parent, const char *listName, const char *itemName,
                     const TJarnStringListReadOnly &list)
{
    // An empty list leaves no element behind, so the XML does not distinguish an empty list from
    // an absent one.
    if (list.Count() == 0)
        return;
    pugi::xml_node element = NodeNew(parent, listName);
    // The item name alone decides whether the flag is written. It is compared by content, so it
    // need not be the same literal, and it is worked out once because it holds for the whole list.
    const bool jobs = qstrcmp(itemName, "job") == 0;
    for (int i = 0; i < list.Count(); ++i) {
        pugi::xml_node item = NodeNew(element, itemName);
        WriteString(item, "name", list.getByIndex(i));
        if (jobs)
            WriteBool(item, "exposed", list.getBoolObject(i));
    }
}

// Name and value go into two separate children, not one joined "name=value" text, so the reader
// gets the two parts back without having to split them.
void WriteSupplementalInformation(pugi::xml_node parent, const TJarnStringListReadOnly &list)
{
    if (list.Count() == 0)
        return;
    pugi::xml_node element = NodeNew(parent, "supplementalinformations");
    for (int i = 0; i < list.Count(); ++i) {
        pugi::xml_node item = NodeNew(element, "supplementalinformation");
        WriteString(item, "name", list.getName(i));
        WriteString(item, "value", list.getValue(i));
    }
}

// The text of a named child; a missing child reads as an empty text.
QString ChildText(const pugi::xml_node &node, const char *name)
{
    const pugi::xml_node child = NodeByName(node, QString::fromLatin1(name));
    // The node is tested first, so ValueAsString is never asked for the text of a null node.
    return child ? ValueAsString(child) : QString();
}

} // namespace

// Writes a field only when it differs from its "not given" value, apart from the two database
// flags and the limits element. ReadFromXML leaves a field alone when its node is absent, so a
// full round trip relies on the target starting out with those same values. The "not given" value
// differs by field: 0, -1, an unknown kind, tsNo or an empty text.
void TDemographicReadOnly::AddNodes(pugi::xml_node demographic) const
{
    const auto writeText = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            WriteString(demographic, name, value);
    };
    // Plain values are taken directly from the shared base. Enumerations go through the getters or
    // converters that turn them into the text the reader parses.
    const TBaseDemographic &b = *FBase;
    writeText("patientid", b.FID);
    writeText("firstname", b.FFirstName);
    writeText("middlenames", b.FMiddleNames);
    writeText("familyname", b.FFamilyName);
    // The flag decides here, not the date, so a date of birth entered as unknown still gets its
    // node.
    if (b.FDOBEntered)
        WriteDateTime(demographic, "dob", b.FDOB);
    if (b.FAge != 0)
        WriteInteger(demographic, "age", b.FAge);
    if (b.FSex != tsUnknown)
        WriteString(demographic, "sex", SexString());
    if (b.FRace != orUnknown)
        WriteString(demographic, "race", RaceString());
    if (b.FHeight != 0)
        WriteFloat(demographic, "height", b.FHeight);
    if (b.FMeterType != omUnknown)
        WriteString(demographic, "metertype", MeterTypeName());
    // Written whenever the getter gives a text, independently of the meter type test above, so a
    // name can appear without a "metertype" node.
    writeText("metername", MeterName());
    writeText("meterserialnumber", b.FMeterSerialNumber);
    writeText("exposure", b.FExposure);
    writeText("workplace", b.FWorkplace);
    if (b.FChosenStartDate != 0)
        WriteDateTime(demographic, "chosenstartdate", b.FChosenStartDate);
    if (b.FInstruction != itUnknown)
        WriteString(demographic, "instruction", InstructionTypeToString(b.FInstruction));
    if (b.FConfoundingFactors != cfNotChecked)
        WriteString(demographic, "confoundingfactors", ConfoundingFactorsString());
    if (b.FPosGSReason != pgsNot)
        WriteString(demographic, "posgs", PosGSReasonString());
    if (b.FNegGSReason != ngsNot)
        WriteString(demographic, "neggs", NegGSReasonString());
    if (b.FHalfScale != tsNo)
        WriteString(demographic, "halfscale", T3SToXMLText(b.FHalfScale));
    // Written for false as well as true, so reading the node back also clears a flag that was set
    // in the target.
    WriteBool(demographic, "ineprdatabase", b.FInEPRDatabase);
    if (b.FEPRRecordID != 0)
        WriteInteger(demographic, "eprrecordid", b.FEPRRecordID);
    WriteBool(demographic, "ininternetdatabase", b.FInInternetDatabase);
    // The two internet identities use -1 for none, whereas the EPR record identity above uses 0.
    // Testing these against 0 would write -1 into the XML for every record without an identity.
    if (b.FInternetRecordID != -1)
        WriteInteger(demographic, "internetrecordid", b.FInternetRecordID);
    if (b.FInternetPatientID != -1)
        WriteInteger(demographic, "internetpatientid", b.FInternetPatientID);
    WriteStringList(demographic, "jobs", "job", *JobsReadOnly());
    WriteStringList(demographic, "treatments", "treatment", *TreatmentsReadOnly());
    WriteStringList(demographic, "devsets", "devset", *DevSetsReadOnly());
    // The count is tested here so that an empty agents list adds no "agents" element, in line with
    // the string lists above.
    if (AgentsReadOnly()->Count() > 0)
        AgentsReadOnly()->AddNodes("agents", demographic);
    CustomTimelinesReadOnly()->AddNodes(demographic);
    WriteSupplementalInformation(demographic, *SupplementalInformationReadOnly());
    // The predicteds come straight from the stored array, unlike the limits below, so the
    // basic-mode rule of the limit getters does not touch them.
    WriteReadingTypeValues(demographic, "predicteds", b.FPredicteds);
    // Through the limit getters, which answer 0 in basic mode: both stay empty then.
    TReadingTypeValues lower{}, upper{};
    // The getters answer one type at a time, so their answers are gathered into two arrays that
    // the common writer can take. Both arrays start at zero, the value that writer skips.
    for (int type = 0; type < ReadingTypeCount; ++type) {
        lower[static_cast<size_t>(type)] = getLowerLimits(static_cast<TDFReadingType>(type));
        upper[static_cast<size_t>(type)] = getUpperLimits(static_cast<TDFReadingType>(type));
    }
    // Created without a condition, and "upper" and "lower" are created inside it even when every
    // limit is 0. The presence of these elements therefore says nothing about whether limits are
    // set.
    pugi::xml_node limits = NodeNew(demographic, "normalreadinglimits");
    WriteReadingTypeValues(limits, "upper", upper);
    WriteReadingTypeValues(limits, "lower", lower);
    // Through the getter: the basic-mode override is what is written.
    Interpretation()->AddNodes(demographic);
}

// TDemographic

void TDemographic::ReadFromXML(const pugi::xml_node &demographic, IProcessUserMessage &sink)
{
    // Gives a null node when the child is missing, which is why each use below either tests the
    // result or passes it to a function that does.
    const auto child = [&](const char *name) { return NodeByName(demographic, QString::fromLatin1(name)); };
    // Takes the setter as a member pointer so that the text fields share one rule: no node, no
    // call. A node that is present but empty still calls the setter, so it can overwrite an
    // earlier text.
    const auto readText = [&](const char *name, void (TDemographic::*set)(const QString &)) {
        if (pugi::xml_node node = child(name))
            (this->*set)(ValueAsString(node));
    };
    readText("patientid", &TDemographic::setID);
    readText("firstname", &TDemographic::setFirstName);
    readText("middlenames", &TDemographic::setMiddleNames);
    readText("familyname", &TDemographic::setFamilyName);
    if (pugi::xml_node node = child("dob")) {
        // The setter must run before the flag is tested, because the test looks at what the setter
        // made of the date.
        setDOB(ValueAsDateTime(node));
        // A date of birth entered as the unknown date is still one entered: the writer wrote it for that.
        if (!FBase->FDOBEntered) {
            // The flag is written straight into the base, not through a setter, so this block
            // supplies the edit bracket itself. The bracket ends with the block, before the next
            // field is read.
            const TEditBracket edit(*this);
            FBase->FDOBEntered = true;
        }
    }
    if (pugi::xml_node node = child("age"))
        setAge(ValueAsInteger(node));
    if (pugi::xml_node node = child("sex"))
        setSex(StringToSex(ValueAsString(node), QStringLiteral("Unknown"), QStringLiteral("Male"),
                           QStringLiteral("Female"), QStringLiteral("Various")));
    readText("race", &TDemographic::setRaceString);
    // A height that HeaderSingle cannot supply leaves the present height as it is, instead of
    // setting it to 0.
    if (pugi::xml_node node = child("height"))
        if (const std::optional<float> height = HeaderSingle(node, sink))
            setHeight(*height);
    readText("metertype", &TDemographic::setMeterTypeString);
    readText("metername", &TDemographic::setMeterName);
    readText("meterserialnumber", &TDemographic::setMeterSerialNumber);
    readText("exposure", &TDemographic::setExposure);
    readText("workplace", &TDemographic::setWorkplace);
    if (pugi::xml_node node = child("chosenstartdate"))
        setChosenStartDate(ValueAsDateTime(node));
    if (pugi::xml_node node = child("instruction"))
        setInstruction(StringToInstructionType(ValueAsString(node)));
    readText("confoundingfactors", &TDemographic::setConfoundingFactorsString);
    readText("PosGS", &TDemographic::setPosGSReasonString);
    readText("NegGS", &TDemographic::setNegGSReasonString);
    if (pugi::xml_node node = child("halfscale"))
        setHalfScale(XMLTextToT3S(ValueAsString(node)));
    // Nothing writes this node; it is taken as it is, without an announcement.
    if (pugi::xml_node node = child("extractedfromdatabase"))
        FBase->FExtractedFromDatabase = ValueAsBool(node);
    if (pugi::xml_node node = child("ineprdatabase"))
        setInEPRDatabase(ValueAsBool(node));
    if (pugi::xml_node node = child("eprrecordid"))
        setEPRRecordID(ValueAsInteger(node));
    if (pugi::xml_node node = child("ininternetdatabase"))
        setInInternetDatabase(ValueAsBool(node));
    // 0 is not a server identity: it stands for none.
    const auto readIdentity = [&](const char *name, void (TDemographic::*set)(int)) {
        if (pugi::xml_node node = child(name)) {
            // Identity 0 becomes -1 and 42 stays 42. A missing node is not turned into -1: the
            // setter is not called and the present identity stays.
            const int id = ValueAsInteger(node);
            (this->*set)(id == 0 ? -1 : id);
        }
    };
    // The identities have to be read before the test for the record key below, which depends on
    // the record identity just set. A stored 0 has become -1 by then, so such a record still takes
    // its key.
    readIdentity("internetrecordid", &TDemographic::setInternetRecordID);
    readIdentity("internetpatientid", &TDemographic::setInternetPatientID);
    // A save to the server and a backup carry the key (a record file never does); the server keeps it in
    // the record's text, and the record it holds is no longer new.
    if (FBase->FInternetRecordID == -1)
        readText("newrecordkey", &TDemographic::setNewRecordKey);
    // The items are added to the lists as they stand; nothing here empties them first, so the
    // reading expects a demographic whose lists are still empty.
    ReadStringLists(demographic, sink);
    if (pugi::xml_node node = child("agents"))
        Agents()->ReadFromXML(node, sink);
    ReadReadingTypeValues(child("predicteds"), sink,
                          [&](TDFReadingType type, float value) { setPredicteds(type, value); });
    // The outer node is tested here, while a missing "upper" or "lower" is handled inside the
    // common reader. One side can therefore be given without the other, and the absent side keeps
    // its limits.
    if (pugi::xml_node limits = child("normalreadinglimits")) {
        ReadReadingTypeValues(NodeByName(limits, QStringLiteral("upper")), sink,
                              [&](TDFReadingType type, float value) { setUpperLimits(type, value); });
        ReadReadingTypeValues(NodeByName(limits, QStringLiteral("lower")), sink,
                              [&](TDFReadingType type, float value) { setLowerLimits(type, value); });
    }
    if (pugi::xml_node node = child("interpretation"))
        Interpretation()->ReadFromXML(node, sink);
    if (pugi::xml_node node = child("customtimelines"))
        CustomTimelines()->ReadFromXML(node, false, sink);
}

// For each list ReadListItems gets the one item name allowed, the message for a breach of that
// rule, and the action that stores an item. The order of the four lists does not matter, as none
// of them uses another.
void TDemographic::ReadStringLists(const pugi::xml_node &demographic, IProcessUserMessage &sink)
{
    const auto list = [&](const char *name) { return NodeByName(demographic, QString::fromLatin1(name)); };
    ReadListItems(list("jobs"), "job",
                  QStringLiteral("Invalid XML: Only \"job\" nodes allowed under \"jobs\""), sink,
                  [&](const pugi::xml_node &job) {
                      // The index returned by Add ties the flag to the job just added. A job
                      // without an "exposed" node keeps the flag that Add gave it.
                      const int index = Jobs()->Add(ChildText(job, "name"));
                      if (const pugi::xml_node exposed = NodeByName(job, QStringLiteral("exposed")))
                          Jobs()->setBoolObject(index, ValueAsBool(exposed));
                  });
    // Treatments and devsets carry a name only, matching the writer, which adds the flag for jobs
    // alone. An entry without a "name" child is still added, with an empty text.
    ReadListItems(list("treatments"), "treatment",
                  QStringLiteral("InvalidXML: Only \"treatment\" nodes allowed under \"treatments\""), sink,
                  [&](const pugi::xml_node &treatment) { Treatments()->Add(ChildText(treatment, "name")); });
    ReadListItems(list("devsets"), "devset",
                  QStringLiteral("Invalid XML: Only \"devset\" nodes allowed under \"devsets\""), sink,
                  [&](const pugi::xml_node &devset) { DevSets()->Add(ChildText(devset, "name")); });
    // Escaped as a pair, so that a name or value holding "=" or "&" reads back as it was written.
    ReadListItems(list("supplementalinformations"), "supplementalinformation",
                  QStringLiteral("Invalid XML: Only \"supplementalinformation\" nodes allowed under "
                                 "\"supplementalinformations\""),
                  sink, [&](const pugi::xml_node &entry) {
                      // Both parts go over in one call, so the list does the joining and the
                      // reader needs no knowledge of its separator. A missing child counts as an
                      // empty name or value.
                      SupplementalInformation()->AddnameValuePair(ChildText(entry, "name"),
                                                                  ChildText(entry, "value"));
                  });
}
