// The XML forms of uobjects_interpretation.h.

#include "record/uobjects_interpretation.h"

#include "record/xmlvalues.h"

#include <pugixml.hpp>

namespace {

// "Not Sure" and "No" as the "linear" element holds them; linear readings write no element.
const QString LinearNotSure = QStringLiteral("Not Sure");
// AddNodes skips tsYes, so this text serves conversion: T3SToString and StringToT3S both take the
// three words in the same order.
const QString LinearYes = QStringLiteral("Yes");
const QString LinearNo = QStringLiteral("No");

} // namespace

void TInterpretationReadOnly::AddNodes(pugi::xml_node parent) const
{
    pugi::xml_node node = NodeNew(parent, "interpretation");
    // ReadFromXML leaves the linear value alone when the element is absent, so tsYes comes back
    // only into a set that already holds it.
    if (Linear() != tsYes)
        WriteString(node, "linear", T3SToString(Linear(), LinearNotSure, LinearYes, LinearNo));
    WriteBool(node, "dayinterpretation", Day());
    WriteBool(node, "excludemarkedranges", ExcludeRanges());
    WriteBool(node, "excludemarkedreadings", ExcludeReadings());
    WriteBool(node, "twofivetwo", TFT());
    // ortPEF is what a new set starts with, so leaving it out loses nothing there. Other names go
    // out in lower case because LowerCaseStringToReadingType reads them back.
    if (ReadingType() != ortPEF)
        WriteString(node, "readingtype", ReadingTypeInfo(ReadingType()).Name.toLower());
    WorkExposures()->AddNodes(node);
}

void TInterpretation::ReadFromXML(const pugi::xml_node &node, IProcessUserMessage &sink)
{
    // An empty pugi node tests false, so each setter runs only for an element that is present.
    // Every setter that changes a value opens and closes its own edit; no single bracket spans the
    // whole read.
    if (const pugi::xml_node linear = NodeByName(node, QStringLiteral("linear")))
        setLinear(StringToT3S(ValueAsString(linear), LinearNotSure, LinearYes, LinearNo));
    if (const pugi::xml_node day = NodeByName(node, QStringLiteral("dayinterpretation")))
        setDay(ValueAsBool(day));
    if (const pugi::xml_node ranges = NodeByName(node, QStringLiteral("excludemarkedranges")))
        setExcludeRanges(ValueAsBool(ranges));
    if (const pugi::xml_node readings = NodeByName(node, QStringLiteral("excludemarkedreadings")))
        setExcludeReadings(ValueAsBool(readings));
    if (const pugi::xml_node tft = NodeByName(node, QStringLiteral("twofivetwo")))
        setTFT(ValueAsBool(tft));
    if (const pugi::xml_node type = NodeByName(node, QStringLiteral("readingtype")))
        setReadingType(LowerCaseStringToReadingType(ValueAsString(type)));
    TWorkExposureList *exposures = WorkExposures();
    // Cleared before the lookup, so the old exposures go even when the element holds no list.
    exposures->Clear();
    if (const pugi::xml_node list = NodeByName(node, QStringLiteral("workexposures")))
        exposures->ReadFromXML(list, false, sink);
    // Covers both an absent list and one that yielded nothing.
    if (exposures->Count() == 0)
        exposures->Add(UnknownExposure, true, DefaultColours[0]);
}
