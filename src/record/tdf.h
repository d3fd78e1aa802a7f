#pragma once
// The older text record format: a readings file (".tdf", or ".td1" for a linear meter) and its day
// file (".dif") beside it. The record's views read and write the pair; the parts write their own
// lines. The files come from Windows, where letter case does not tell names apart.

#include <QString>

// Whether the name ends in ".tdf" or ".td1", in any letter case.
bool IsTDFFileName(const QString &name);
// The name a record read from that readings file keeps: a ".td1" extension becomes ".tdf" in the same
// letter case ("x.TD1" gives "x.TDF"); any other name stays as it is.
QString TDFNameAfterReading(const QString &name);
// The day file of a readings file: one that exists with the extension ".dif" in any letter case
// (".DIF" first), else the name with ".dif".
QString DayFileNameFor(const QString &readingsFile);
