#pragma once
// Comma-separated dumps of a finished calculation, written at the file's current position, for looking
// at the figures in a spreadsheet. They only read the calculation; nothing reads the dumps back.

#include <cstdint>

class TAverageDayOfPeriodListReadOnly;
class TAveragePefByHourReadOnly;
class TCalculateTelvo2bScore;
class TTextFile;

// Every dump below from PefsToFile to PeriodRestPefsToFile, in that order.
void AllToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void PefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void GeneralToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void WorkRestToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void DVToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void NFToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void HPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void OneHPefToFile(TTextFile &f, const TAveragePefByHourReadOnly &hours, int32_t bin);
void HPefToFile(TTextFile &f, const TAveragePefByHourReadOnly &hours);
void PeriodWorkPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void PeriodRestPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void PeriodDayPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void PeriodAfternoonPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void PeriodNightPefsToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
// Stops at the first day number that no period reached.
void PeriodPefToFile(TTextFile &f, const TAverageDayOfPeriodListReadOnly &days);
void RWRToFile(TTextFile &f, const TCalculateTelvo2bScore &calc);
void DumpDayMinMeanMax(TTextFile &f, const TCalculateTelvo2bScore &calc);
void DumpPeriodMinMeanMax(TTextFile &f, const TCalculateTelvo2bScore &calc);
void DumpScoreData(TTextFile &f, const TCalculateTelvo2bScore &calc);
void DumpDiurnalVariations(TTextFile &f, const TCalculateTelvo2bScore &calc);
void DumpHourlyPEFs(TTextFile &f, const TCalculateTelvo2bScore &calc);
void DumpPEFsByDayOfPeriod(TTextFile &f, const TCalculateTelvo2bScore &calc);
void DumpNumberPreference(TTextFile &f, const TCalculateTelvo2bScore &calc);
