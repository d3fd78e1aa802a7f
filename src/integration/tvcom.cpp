/*
 * Each template opener ends in RefuseTemplate, which throws an exception naming the workbook and
 * does not return, so no template is opened.
 */
#include "integration/tvcom.h"

namespace {

[[noreturn]] void RefuseTemplate(const QString &name)
{
    throw NeedsSpreadsheetApplication(QStringLiteral("Opening the template \"%1\"").arg(name));
}

} // namespace

void TTVExcel97ComProgram::OpenReportTemplate()
{
    RefuseTemplate(QStringLiteral("Report97.xlt"));
}

void TTVExcel97ComProgram::OpenMainDataTemplate()
{
    RefuseTemplate(QStringLiteral("MainDatav97.xlt"));
}

void TTVExcel97ComProgram::OpenMainIndexTemplate()
{
    RefuseTemplate(QStringLiteral("MainDataIndexv97.xlt"));
}
