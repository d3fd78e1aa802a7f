#pragma once
// "Set as recommended" of the report: puts the record's interpretation settings back to the
// recommended ones, unless the record cannot support them, in which case the user is told why.

#include <QString>

class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;

// The reasons, in order and with their separators, that the recommended settings cannot be used on
// the record; empty when they can. An interpretation that fails raises.
QString SetAsRecommendedProblems(const TSpirometryRecordReadOnly &record);
// Shows the reasons with their help page and changes nothing when there are any; otherwise sets the
// record's settings as recommended, which tells the record's clients. True when set.
bool SetRecordAsRecommended(TSpirometryRecordContainer &record);
