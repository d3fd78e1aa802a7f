#pragma once
// The spreadsheet object that the program options make, with the program's own workbook templates.

#include "integration/com.h"

class TTVExcel97ComProgram : public TExcel97ComProgram
{
public:
    // The templates are workbooks for a live spreadsheet application: each raises EJarnComException.
    void OpenReportTemplate();
    void OpenMainDataTemplate();
    void OpenMainIndexTemplate();
};
