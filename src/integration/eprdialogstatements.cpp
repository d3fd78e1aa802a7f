/*
 * Builds the WHERE and ORDER parts of the EPR record searches and joins one of each into a select
 * over tblMain. A part carries its text and its values together, so values have to be added in the
 * order of their "?" marks. A part is set straight after the table name, which is why it may open
 * with joins before its "where". The list of received entries is a statement of its own and uses
 * no part.
 */
#include "integration/eprdialogstatements.h"

#include "integration/eprstatements.h"

namespace {

// Has no blank in front and needs a condition before it, so the text it is added to must end in a
// bracket or a blank.
const QString PlottedOnly = QStringLiteral("and (plotted = 1)");

// "smi" becomes "%smi%"; an empty text becomes "%%", which matches every value but null.
QVariant Containing(const QString &text)
{
    return QStringLiteral("%") + text + QStringLiteral("%");
}

} // namespace

QString EPROrderByPID()
{
    return QStringLiteral("order by tblmain.pid asc");
}

QString EPROrderByName()
{
    return QStringLiteral("order by tblmain.surname asc, tblmain.firstname asc");
}

TEPRSearchPart EPRSearchByPID(const QString &pid)
{
    // The value stands where a quoted literal stood; its brackets keep it apart from the "and" that
    // follows without a blank.
    return {QStringLiteral("where tblmain.pid like (?)") + PlottedOnly, {Containing(pid)}};
}

// "Ann" and "Lee" give "where (tblmain.firstname like ?) and (tblmain.surname like ?)and (plotted
// = 1)" with the values "%Ann%" and "%Lee%". Two empty names would leave "where and (plotted =
// 1)", which is not valid SQL.
TEPRSearchPart EPRSearchByName(const QString &firstName, const QString &familyName)
{
    TEPRSearchPart part{QStringLiteral("where "), {}};
    if (!firstName.isEmpty()) {
        part.Text += QStringLiteral("(tblmain.firstname like ?)");
        part.Values << Containing(firstName);
    }
    if (!firstName.isEmpty() && !familyName.isEmpty())
        part.Text += QStringLiteral(" and ");
    if (!familyName.isEmpty()) {
        part.Text += QStringLiteral("(tblmain.surname like ?)");
        part.Values << Containing(familyName);
    }
    part.Text += PlottedOnly;
    return part;
}

TEPRSearchPart EPRSearchAwaitingOpinion()
{
    return {QStringLiteral("where (tblmain.hasopinion = 0) ") + PlottedOnly, {}};
}

TEPRSearchPart EPRSearchByFilename(const QString &fileName)
{
    return {QStringLiteral("where (tblmain.filename = ?) ") + PlottedOnly, {fileName.trimmed()}};
}

TEPRSearchPart EPRSearchByCompany(const QString &company)
{
    return {QStringLiteral("inner join tblCompanies c on (c.[id] = tblmain.company)where (c.name like ?) ") +
                PlottedOnly,
            {Containing(company.trimmed())}};
}

TEPRSearchPart EPRSearchByDate(TDateTime startAfter, TDateTime endBefore)
{
    // Trunc drops the time of day, so a bound of 45000.75 is sent as 45000.
    return {QStringLiteral("where (startdate > ?) and (enddate < ?) ") + PlottedOnly,
            {EPRDateValue(Trunc(startAfter)), EPRDateValue(Trunc(endBefore))}};
}

TEPRSearchPart EPRSearchByDevSet(const QString &setName)
{
    return {QStringLiteral(
                "inner join tblSets s on (s.recordid = tblmain.recordid) inner join tblSetsConstrain sc "
                "on (sc.[id] = s.setid)where (sc.name = ?) ") +
                PlottedOnly,
            {setName.trimmed()}};
}

TEPRSearchPart EPRSearchByGoldStandard(const QString &negative, const QString &positive)
{
    TEPRSearchPart part{
        QStringLiteral("inner join tblNegGS ngs on (ngs.[id] = tblmain.neggs) inner join tblPosGS "
                       "pgs on (pgs.[id] = tblmain.posgs)where "),
        {}};
    if (!negative.isEmpty()) {
        part.Text += QStringLiteral("(ngs.name = ?)");
        part.Values << negative;
    }
    if (!positive.isEmpty()) {
        // The " and " is needed only when a negative condition stands before this one; alone it
        // follows "where" directly.
        part.Text +=
            negative.isEmpty() ? QStringLiteral("(pgs.name = ?)") : QStringLiteral(" and (pgs.name = ?)");
        part.Values << positive;
    }
    part.Text += QStringLiteral(" ") + PlottedOnly;
    return part;
}

TEPRSearchPart EPRSearchPIDToken(const QString &pid)
{
    return {QStringLiteral("where tblmain.pid = ? ") + PlottedOnly, {pid}};
}

TEPRSearchPart EPRSearchFilenameToken(const QString &fileName)
{
    return {QStringLiteral("where tblmain.filename = ? ") + PlottedOnly, {fileName}};
}

TEPRStatement EPRSearchStatement(TEPRDialect dialect, const TEPRSearchPart &where, const QString &order)
{
    const QString name =
        EPRConcat(dialect, {QStringLiteral("surname"), QStringLiteral("', '"), QStringLiteral("firstname")});
    // recordid is qualified because tblSets has one too; the unqualified names have to stay unique
    // across the joined tables. The fixed text holds no "?", so the part's values fit as they are.
    return {QStringLiteral("select tblmain.recordid, filename, relativepath, pid, ") + name +
                QStringLiteral(" name, startdate, enddate, quality from tblMain ") + where.Text +
                QStringLiteral("and (deleted = 0) ") + order,
            where.Values};
}

TEPRStatement ReceivedEntriesStatement(TEPRDialect dialect)
{
    const QString name =
        EPRConcat(dialect, {QStringLiteral("firstname"), QStringLiteral("' '"), QStringLiteral("surname")});
    // A null plotted is not equal to 0, so it is tested for separately. The order is by the joined
    // name, first name first.
    return {QStringLiteral("Select recordid, pid, ") + name +
                QStringLiteral(
                    " as name, startdate, requestdate, receivedate from tblMain where (received = 1) and "
                    "(deleted = 0) and ((plotted = 0) or (plotted is null))order by name"),
            {}};
}
