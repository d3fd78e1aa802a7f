#pragma once
// Every figure of a calculation as its comma-separated dumps write them, to compare two calculations
// whole. For the test executables that link the analysis.

#include "analysis/ucalcobjects_dumps.h"
#include "foundation/fileio.h"

#include <QByteArray>

inline QByteArray CalculationDump(const TCalculateTelvo2bScore &calculation)
{
    TTextFile file;
    file.OpenWriteToMemory(QStringLiteral("dump"));
    AllToFile(file, calculation);
    file.Close();
    return file.WrittenBytes();
}
