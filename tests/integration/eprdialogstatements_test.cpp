#include "integration/eprdialogstatements.h"

#include "integration/ufopenepr_search.h"
#include "support/eprstandindatabase.h"
#include "support/qtprinters.h"
#include "support/recordingsink.h"

#include <gtest/gtest.h>

namespace {

// Ends in a blank because the where or join part follows directly.
const QString SearchSelect =
    "select tblmain.recordid, filename, relativepath, pid, surname + ', ' + firstname "
    "name, startdate, enddate, quality from tblMain ";
const QString ByName = "order by tblmain.surname asc, tblmain.firstname asc";

// The stand-in with plotted records 1 to 4 and two that no search may list: one not plotted, one deleted.
class SearchStandIn : public ::testing::Test
{
protected:
    // Names are numbered from 1 in the order given, and the company, neg and pos numbers of the
    // records refer to them. The connection is opened last, when the tables are filled.
    void SetUp() override
    {
        Epr.Names("tblCompanies", {"Acme Bakery", "O'Neil & Sons"});
        Epr.Names("tblSetsConstrain", {"Baker's set", "Other"});
        Epr.Names("tblNegGS", {"negative one", "negative two"});
        Epr.Names("tblPosGS", {"positive one", "positive two"});
        Record(1, "H100", "Ann", "Lee", "2024-01-10", 1, 1, 1, 1);
        Record(2, "H2%5", "Bob", "O'Brien", "2024-02-10", 2, 1, 2, 2);
        Record(3, "x100y", "Cy", "Lee", "2023-06-01", 1, 0, 1, 2);
        Record(4, "H4", "D_n", "Smith", "2024-03-01", 2, 0, 2, 1);
        // Puts record 2 into "Baker's set" and record 3 into "Other".
        Epr.Run("insert into tblSets (recordid, setid) values (2, 1), (3, 2)");
        // Records 5 and 6 repeat the patient of record 1, so a search that lost its plotted or
        // deleted condition would list them beside it.
        Epr.Run("insert into tblMain (recordid, pid, firstname, surname, filename, plotted) values "
                "(5, 'H100', 'Ann', 'Lee', 'tdf5', 0)");
        Epr.Run("insert into tblMain (recordid, pid, firstname, surname, filename, plotted, deleted) values "
                "(6, 'H100', 'Ann', 'Lee', 'tdf6', 1, 1)");
        Connection.Open(Epr.ConnectionString());
    }

    void Record(int id, const QString &pid, const QString &first, const QString &family, const QString &start,
                int company, int opinion, int neg, int pos)
    {
        // The end date is the 28th of the starting month: the first 8 characters of "2024-01-10"
        // are "2024-01-", which gives "2024-01-28". The file name is "tdf" and the id.
        Epr.Run("insert into tblMain (recordid, pid, firstname, surname, relativepath, filename, startdate, "
                "enddate, "
                "quality, company, hasopinion, neggs, posgs, plotted) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, 1)",
                {id, pid, first, family, "1\\", QString("tdf%1").arg(id), start + " 00:00:00",
                 start.left(8) + "28 00:00:00", "A", company, opinion, neg, pos});
    }

    // The record ids a search lists, in its order.
    QList<int> Found(const TEPRSearchPart &where, const QString &order = QString())
    {
        TEPRSearchList list;
        TRecordingSink sink;
        // Without an order the database may list rows in any sequence, so the callers leave it out
        // only where at most one record is expected.
        const TEPRStatement statement = EPRSearchStatement(Connection.Dialect(), where, order);
        EXPECT_TRUE(list.RunQuery([&] { return Connection.Query(statement); }, TEPRListMode::NewList, sink));
        EXPECT_TRUE(sink.Messages.isEmpty()) << sink.Messages.join("; ").toStdString();
        QList<int> ids;
        for (const TEPRSearchRow &row : list.Rows())
            ids << row.RecordID;
        return ids;
    }

    // Declared before the connection, so the connection is destroyed first, while its database
    // still exists.
    TEPRStandInDatabase Epr;
    TEPRConnection Connection;
};

} // namespace

// Each search's text and bound values; typed texts never enter the text. The parts join as they stand:
// ")and (plotted = 1)" with no blank, then "and (deleted = 0) " and the order.
TEST(EPRDialogStatements, TextsAndBoundValues)
{
    // PID and name searches keep typed blanks, while file name, company and set are trimmed.
    // Values compared with like are wrapped in "%", those compared with "=" are bound bare. An
    // empty name or gold standard loses its condition, but the gold standard search keeps both
    // joins even then.
    const struct
    {
        TEPRSearchPart Where;
        QString Text;
        QVariantList Values;
    } cases[] = {
        {EPRSearchByPID(" O'Neil -- "), "where tblmain.pid like (?)and (plotted = 1)", {"% O'Neil -- %"}},
        {EPRSearchByName("Ann", "Lee"),
         "where (tblmain.firstname like ?) and (tblmain.surname like ?)and (plotted = 1)",
         {"%Ann%", "%Lee%"}},
        {EPRSearchByName("", "O'Brien "), "where (tblmain.surname like ?)and (plotted = 1)", {"%O'Brien %"}},
        {EPRSearchByName("Ann", ""), "where (tblmain.firstname like ?)and (plotted = 1)", {"%Ann%"}},
        {EPRSearchAwaitingOpinion(), "where (tblmain.hasopinion = 0) and (plotted = 1)", {}},
        {EPRSearchByFilename("  tdf1 "), "where (tblmain.filename = ?) and (plotted = 1)", {"tdf1"}},
        {EPRSearchByCompany(" 100% Acme' "),
         "inner join tblCompanies c on (c.[id] = tblmain.company)where (c.name like ?) and (plotted = 1)",
         {"%100% Acme'%"}},
        {EPRSearchByDevSet(" Baker's set "),
         "inner join tblSets s on (s.recordid = tblmain.recordid) inner join tblSetsConstrain sc on (sc.[id] "
         "= "
         "s.setid)where (sc.name = ?) and (plotted = 1)",
         {"Baker's set"}},
        {EPRSearchByGoldStandard("neg", "pos"),
         "inner join tblNegGS ngs on (ngs.[id] = tblmain.neggs) inner join tblPosGS pgs on (pgs.[id] = "
         "tblmain.posgs)where (ngs.name = ?) and (pgs.name = ?) and (plotted = 1)",
         {"neg", "pos"}},
        {EPRSearchByGoldStandard("", "pos"),
         "inner join tblNegGS ngs on (ngs.[id] = tblmain.neggs) inner join tblPosGS pgs on (pgs.[id] = "
         "tblmain.posgs)where (pgs.name = ?) and (plotted = 1)",
         {"pos"}},
        {EPRSearchPIDToken("H'1"), "where tblmain.pid = ? and (plotted = 1)", {"H'1"}},
        {EPRSearchFilenameToken("tdf1"), "where tblmain.filename = ? and (plotted = 1)", {"tdf1"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.Where.Text, c.Text);
        EXPECT_EQ(c.Where.Values, c.Values) << c.Text.toStdString();
    }

    // The time of day is cut off: 13:00 on 2 January is bound as the start of that day.
    const TEPRSearchPart dates =
        EPRSearchByDate(EncodeDateTime(2024, 1, 2, 13, 0, 0, 0), EncodeDate(2024, 5, 1));
    EXPECT_EQ(dates.Text, "where (startdate > ?) and (enddate < ?) and (plotted = 1)");
    EXPECT_EQ(dates.Values,
              (QVariantList{EPRDateValue(EncodeDate(2024, 1, 2)), EPRDateValue(EncodeDate(2024, 5, 1))}));

    EXPECT_EQ(EPRSearchStatement(TEPRDialect::SQLServer, EPRSearchByName("", "Lee"), EPROrderByName()).Text,
              SearchSelect + "where (tblmain.surname like ?)and (plotted = 1)and (deleted = 0) " + ByName);
    EXPECT_EQ(EPRSearchStatement(TEPRDialect::SQLServer, EPRSearchPIDToken("H1"), QString()).Text,
              SearchSelect + "where tblmain.pid = ? and (plotted = 1)and (deleted = 0) ");
    EXPECT_EQ(EPROrderByPID(), "order by tblmain.pid asc");
    EXPECT_EQ(
        ReceivedEntriesStatement(TEPRDialect::SQLServer).Text,
        "Select recordid, pid, firstname + ' ' + surname as name, startdate, requestdate, receivedate from "
        "tblMain where (received = 1) and (deleted = 0) and ((plotted = 0) or (plotted is null))order by "
        "name");
}

// The searches on the stand-in: only plotted records that are not deleted; a typed quote, "--" or bracket
// is a value like any other; "%" and "_" still match as LIKE wildcards.
TEST_F(SearchStandIn, SearchesFindTheirRecords)
{
    // "100" stands inside both "H100" and "x100y", and H sorts before x.
    EXPECT_EQ(Found(EPRSearchByPID("100"), EPROrderByPID()), (QList<int>{1, 3}));
    EXPECT_EQ(Found(EPRSearchByPID("2%5")), QList<int>{2});
    // As a value this is only an odd PID that no record has; inside the text it would have closed
    // the condition and matched everything.
    EXPECT_EQ(Found(EPRSearchByPID("') or (1 = 1) --")), QList<int>{});
    EXPECT_EQ(Found(EPRSearchByName("", "o'brien"), ByName), QList<int>{2});
    EXPECT_EQ(Found(EPRSearchByName("A", "Lee"), ByName), QList<int>{1});
    EXPECT_EQ(Found(EPRSearchByName("D_n", ""), ByName), QList<int>{4});
    EXPECT_EQ(Found(EPRSearchAwaitingOpinion(), ByName), (QList<int>{3, 4}));
    // The blanks are trimmed, and equality ignores case here just as like does: "TDF2" finds
    // "tdf2", and "h4" below finds "H4".
    EXPECT_EQ(Found(EPRSearchByFilename(" TDF2 "), ByName), QList<int>{2});
    EXPECT_EQ(Found(EPRSearchByCompany("o'neil"), ByName), (QList<int>{2, 4}));
    EXPECT_EQ(Found(EPRSearchByDevSet("Baker's set"), ByName), QList<int>{2});
    // Records 1 and 3 share the surname Lee, so the first name decides: Ann before Cy.
    EXPECT_EQ(Found(EPRSearchByGoldStandard("negative one", ""), ByName), (QList<int>{1, 3}));
    EXPECT_EQ(Found(EPRSearchByGoldStandard("negative one", "positive two"), ByName), QList<int>{3});
    // Both limits are exclusive. Record 1 starts on 10 January itself and record 4 ends on 28
    // March itself, so only record 2 is left; moving each limit out by a day brings both back.
    EXPECT_EQ(Found(EPRSearchByDate(EncodeDate(2024, 1, 10), EncodeDate(2024, 3, 28)), ByName),
              QList<int>{2});
    EXPECT_EQ(Found(EPRSearchByDate(EncodeDate(2024, 1, 9), EncodeDate(2024, 3, 29)), ByName),
              (QList<int>{1, 2, 4}));
    EXPECT_EQ(Found(EPRSearchPIDToken("h4")), QList<int>{4});
    // Record 5 has this file name but is not plotted, so even an exact name does not find it.
    EXPECT_EQ(Found(EPRSearchFilenameToken("tdf5")), QList<int>{});
    // All six records are still there after the searches, those with typed SQL included.
    EXPECT_EQ(Epr.Column("select count(*) from tblMain").first(), "6");
}

// The entries a new record is made from: received, not deleted, not plotted, by name.
TEST_F(SearchStandIn, ReceivedEntries)
{
    // Only record 7 qualifies: 8 was not received and 9 is already plotted.
    Epr.Run("insert into tblMain (recordid, pid, firstname, surname, plotted, received, requestdate) values "
            "(7, 'H7', 'Zoe', 'Young', 0, 1, '2024-04-01 00:00:00'), (8, 'H8', 'Al', 'Bee', 0, 0, null), "
            "(9, 'H9', 'Amy', 'Cole', 1, 1, null)");
    // Leaves plotted out altogether; the statement accepts a null there as well as 0, so the entry
    // must be listed.
    Epr.Run("insert into tblMain (recordid, pid, firstname, surname, received) values (10, 'H10', 'Ben', "
            "'Day', 1)");
    const TDataRows rows = Connection.Query(ReceivedEntriesStatement(Connection.Dialect()));
    QStringList entries;
    // Columns are read by position: 0 is the record id, 1 the PID and 2 the joined name. The order
    // goes by that joined name, first name first, so "Ben Day" comes before "Zoe Young".
    for (int row = 0; row < rows.RowCount(); ++row)
        entries << FieldAsString(rows.Value(row, 1)) + " " + FieldAsString(rows.Value(row, 2));
    EXPECT_EQ(entries, (QStringList{"H10 Ben Day", "H7 Zoe Young"}));
}
