#pragma once
// The header changes of the many-patient entry. The chosen records are combined into one header whose
// fields hold the common value or "Various"; the user edits that header; only the fields in which the
// edited header differs from the combined one are then written into each chosen record, so that every
// field the user left alone keeps each record's own value. Lists (treatments, jobs, agents, work
// exposures, development sets) change as sets: an item taken out of the combined list leaves the records
// that hold it, an item put in is added to every record.

#include <QStringList>

#include <memory>
#include <vector>

class IProcessUserMessage;
class TDemographicReadOnly;
class TFileController;
class TSpirometryRecordContainer;

// A new record holding the records combined: where they agree a field holds their value; where they
// differ a text is empty, a number 0, the half-scale flag Not Sure and a choice its "Various" value;
// lists hold the union. Meter linearity, overlapping dates, event order and calculations are not checked.
std::unique_ptr<TSpirometryRecordContainer>
CombineHeaders(const std::vector<TSpirometryRecordContainer *> &records, IProcessUserMessage &messages);

// The names of the changed fields, in the order of the header, each once.
QStringList ListHeaderChanges(const TDemographicReadOnly &edited, const TDemographicReadOnly &combined);

// Writes the changes into each record in turn, each inside one update bracket, with the controller's
// updates held for the whole run. The log gets, per record, its description, an empty line, a line per
// field set or item added or removed, and an empty line. What a record raises ends the run and passes
// on: the records before it keep their changes and the log holds the lines written so far.
void ApplyHeaderChanges(const TDemographicReadOnly &edited, const TDemographicReadOnly &combined,
                        TFileController &controller, const std::vector<TSpirometryRecordContainer *> &records,
                        QStringList &log);
