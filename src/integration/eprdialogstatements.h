#pragma once
// The statements of the EPR dialogs: the record search and the list of entries a new record is made from.
// Every search page gives a WHERE part and an ORDER part that are joined into one select over tblMain.
// Typed texts are bound values, never part of the text, so a quote or "--" cannot change the statement
// (a typed "%" or "_" still matches as in any LIKE).

#include "foundation/sysutils.h"
#include "integration/eprconnection.h"

// A search's WHERE part, with the values its placeholders take.
using TEPRSearchPart = TEPRStatement;

// The ORDER parts.
QString EPROrderByPID();
QString EPROrderByName();

// The query pages' WHERE parts. The file name, company and development set are trimmed; the patient id
// and names are searched as typed.
TEPRSearchPart EPRSearchByPID(const QString &pid);
// Either name may be empty, not both.
TEPRSearchPart EPRSearchByName(const QString &firstName, const QString &familyName);
TEPRSearchPart EPRSearchAwaitingOpinion();
TEPRSearchPart EPRSearchByFilename(const QString &fileName);
TEPRSearchPart EPRSearchByCompany(const QString &company);
// Records starting after the one day and ending before the other (dates only).
TEPRSearchPart EPRSearchByDate(TDateTime startAfter, TDateTime endBefore);
TEPRSearchPart EPRSearchByDevSet(const QString &setName);
// Either text may be empty, not both.
TEPRSearchPart EPRSearchByGoldStandard(const QString &negative, const QString &positive);
// One token of the list searches.
TEPRSearchPart EPRSearchPIDToken(const QString &pid);
TEPRSearchPart EPRSearchFilenameToken(const QString &fileName);

// The whole search: "select tblmain.recordid, filename, relativepath, pid, <surname, first name> name,
// startdate, enddate, quality from tblMain " + WHERE part + "and (deleted = 0) " + ORDER part.
TEPRStatement EPRSearchStatement(TEPRDialect dialect, const TEPRSearchPart &where, const QString &order);

// The received EPR entries that are not plotted yet, by name: record id, pid, name, start, request and
// receipt dates.
TEPRStatement ReceivedEntriesStatement(TEPRDialect dialect);
