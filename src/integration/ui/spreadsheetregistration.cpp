/*
 * Registers a maker of spreadsheet objects, an opener of workbooks and a worksheet converter while
 * one object lives, and empties all three when it goes.
 */
#include "integration/ui/spreadsheetregistration.h"

#include "integration/tvcom.h"
#include "integration/umicromedical.h"
#include "shell/recordfileconverters.h"

#include <QDesktopServices>
#include <QUrl>

TSpreadsheetRegistration::TSpreadsheetRegistration()
{
    // The maker builds a new program object on each call and hands over its ownership.
    RegisterExcel97Program(
        []() -> std::unique_ptr<ISpreadsheetProgram> { return std::make_unique<TTVExcel97ComProgram>(); });
    RegisterWorkbookOpener(
        [](const QString &fileName) { return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); });
    RecordFileConverters().MicroMedicalWK1 = ReadMicroMedicalWK1;
}

TSpreadsheetRegistration::~TSpreadsheetRegistration()
{
    RegisterExcel97Program(nullptr);
    RegisterWorkbookOpener({});
    RecordFileConverters().MicroMedicalWK1 = {};
}
