#pragma once
// What the store's units share: the rows a statement answered, and the few names and helpers that more
// than one of them uses. recordstore.cpp holds the store's statements, recordstore_schema.cpp the tables'
// layout and how a database of an earlier server is brought to it, and recordstore_postgresql.cpp how
// statements run on PostgreSQL through libpq and how a lost connection is opened again.

#include "recordserver/recordstore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <libpq-fe.h>

#include <memory>

class QSqlDatabase;

// The rows a statement answered: through Qt's driver on SQLite; on PostgreSQL libpq's result, all of it at
// once, with every value in PostgreSQL's binary form.
class TStoreRows
{
public:
    explicit TStoreRows(QSqlQuery query) : FQuery(std::move(query)) {}
    explicit TStoreRows(PGresult *result) : FResult(result, &PQclear) {}

    // The next row: a row that could not be read (the database busy past its time, say) raises, and never
    // reads as the end of the rows.
    bool Next()
    {
        if (FResult)
            return ++FRow < PQntuples(FResult.get());
        if (FQuery.next())
            return true;
        if (FQuery.lastError().isValid())
            throw ERecordStoreError(QStringLiteral("The database failed reading \"%1\": %2")
                                        .arg(FQuery.lastQuery(), FQuery.lastError().text()));
        return false;
    }

    const PGresult *PostgreSQLResult() const { return FResult.get(); }

    // An SQL NULL is an invalid QVariant.
    QVariant Value(int column) const { return FResult ? PostgreSQLValue(column) : FQuery.value(column); }

    // Lets go of the rows: SQLite keeps a statement open until then, which would hold up a commit.
    void Finish()
    {
        FResult.reset();
        FQuery.finish();
    }

private:
    QVariant PostgreSQLValue(int column) const;

    QSqlQuery FQuery;
    std::unique_ptr<PGresult, void (*)(PGresult *)> FResult{nullptr, &PQclear};
    int FRow = -1;
};

// Another save of the same new record was stored first: its insert failed on the unique key of the keys.
TELVO_DECLARE_EXCEPTION(ENewRecordKeyTaken, ERecordStoreError)

// The records' columns but the keys, saves and text, as the earliest layout had them.
inline const QString RecordColumns = QStringLiteral(
    "id, userid, patientid, startdate, enddate, positivegs, negativegs, restdays, agents, saved");

// The libpq connection under Qt's PostgreSQL driver; null when there is none. It sends without blocking,
// so that every wait for the database is bounded.
pg_conn *LibpqConnection(const QSqlDatabase &database);
