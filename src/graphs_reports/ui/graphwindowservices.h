#pragma once
// What the graph windows share: the popup sink their calculations and drawers report to, the shared
// calculations of the records for their reports, and the program options' printing switches.

#include <memory>
#include <vector>

class IProcessUserMessage;
class TCalculateTelvo2bScore;
class TInterpretationContainer;
class TInterpretationReadOnly;
class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;

IProcessUserMessage &GraphWindowSink();
// The record's calculation from the process's shared calculations: its messages are passed to the sink,
// and it raises with the reason when the calculation failed.
std::shared_ptr<const TCalculateTelvo2bScore> SharedCalculation(const TSpirometryRecordContainer &record,
                                                                const TInterpretationReadOnly &settings,
                                                                IProcessUserMessage &sink);
// The record's solar settings, excluding readings as its own settings do: the second interpretation of
// the report and the chart.
std::unique_ptr<TInterpretationContainer> SolarSettings(const TSpirometryRecordReadOnly &record);
// The settings the daily chart of a calculation with the settings draws from besides them, as far as they
// are known before it: with the record's excluded ranges kept, where it has any.
void AddChartSettings(const TSpirometryRecordReadOnly &record, const TInterpretationReadOnly &settings,
                      std::vector<std::unique_ptr<TInterpretationContainer>> &more);
// True unless the program options say otherwise.
bool PrintCompatibilityOption();
bool ReversePrintingOption();
