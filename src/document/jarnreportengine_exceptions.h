#pragma once
// The report engine's exception family, and the logical fields that drawers fill into texts.

#include "foundation/sysutils.h"

#include <QString>

TELVO_DECLARE_EXCEPTION(EJarnReportException, Exception)
TELVO_DECLARE_EXCEPTION(EBeforeFirstPage, EJarnReportException)
TELVO_DECLARE_EXCEPTION(EUnknownType, EJarnReportException)
TELVO_DECLARE_EXCEPTION(EPageCacheError, EJarnReportException)
TELVO_DECLARE_EXCEPTION(EPageNotActive, EJarnReportException)
// The engine's own class, not the runtime's out-of-memory error.
TELVO_DECLARE_EXCEPTION(EOutOfMemory, EJarnReportException)
TELVO_DECLARE_EXCEPTION(EBadlyFormedTable, EJarnReportException)
TELVO_DECLARE_EXCEPTION(EKeepTogetherError, EJarnReportException)
TELVO_DECLARE_EXCEPTION(EBadMeasurementType, EJarnReportException)
TELVO_DECLARE_EXCEPTION(EHeaderFooterError, EJarnReportException)
TELVO_DECLARE_EXCEPTION(EInvalidPageMargins, EJarnReportException)
TELVO_DECLARE_EXCEPTION(ELocaleInformation, EJarnReportException)

// The platform's list-index error ("List index out of bounds (n)") unless 0 <= index < count.
void CheckListIndex(int index, int count);

// Logical fields: literal, case-sensitive markers inside report texts.
inline const QString DateField = QStringLiteral("{$DATE}");
inline const QString TimeField = QStringLiteral("{$TIME}");
inline const QString PageCountField = QStringLiteral("{$PGC}");
inline const QString PageField = QStringLiteral("{$PG}");

// "{$DATE}" as dd/mm/yyyy, then "{$TIME}" as hh:nn, both of the one moment given.
QString ExpandDateTimeFields(const QString &text, TDateTime now);
// "{$PGC}" first, so that it never reads as "{$PG}" followed by "C"; then "{$PG}".
QString ExpandPageFields(const QString &text, int pageNumber, int pageCount);
