#pragma once
// Writing worksheets held in memory as an Office Open XML workbook (.xlsx), the form every current
// spreadsheet program opens.

#include "integration/worksheet.h"

#include <QString>

#include <vector>

// Writes the sheets in order, replacing the file. Texts stay texts (a spreadsheet would read "00123" as
// a number); date-times become serial days with a date-time format. Raises EInOutError, naming the file,
// when it cannot be written.
void WriteXlsxWorkbook(const std::vector<TWorksheet> &sheets, const QString &fileName);
