#pragma once
// A SQLite stand-in for an EPR database, made afresh in a temporary folder from the program's schema,
// with an EPR root folder beside it. Tests seed rows with Run and read them back with Rows. Only test
// executables that link telvo_integration include this.

#include "integration/eprconnection.h"
#include "integration/eprstandin.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TEPRStandInDatabase
{
public:
    TEPRStandInDatabase()
    {
        EXPECT_TRUE(FFolder.isValid());
        CreateEPRStandIn(FileName());
        QDir(FFolder.path()).mkpath(QStringLiteral("root"));
        FConnection.Open(ConnectionString());
        // Seeding need not wait for the disk.
        Run(QStringLiteral("pragma synchronous = off"));
    }

    QString FileName() const { return FFolder.filePath(QStringLiteral("epr.db")); }
    // The ADO-form string that opens the stand-in.
    QString ConnectionString() const { return QStringLiteral("Driver=SQLite;Database=") + FileName(); }
    // The EPR root folder, ending in a slash.
    QString Root() const { return FFolder.filePath(QStringLiteral("root")) + QLatin1Char('/'); }

    void Run(const QString &text, const QVariantList &values = {}) { FConnection.Execute({text, values}); }
    TDataRows Rows(const QString &text, const QVariantList &values = {})
    {
        return FConnection.Query({text, values});
    }
    // The texts of one column of the rows, in their order.
    QStringList Column(const QString &text, const QVariantList &values = {})
    {
        const TDataRows rows = Rows(text, values);
        QStringList texts;
        for (int row = 0; row < rows.RowCount(); ++row)
            texts << FieldAsString(rows.Value(row, 0));
        return texts;
    }
    // Adds the names to a lookup table, their ids 1, 2, ... in a new table.
    void Names(const QString &table, const QStringList &names)
    {
        for (const QString &name : names)
            Run(QStringLiteral("insert into %1 (name) values (?)").arg(table), {name});
    }
    void Config(const QString &name, const QString &value)
    {
        Run(QStringLiteral("insert into tblConfiguration (varname, varvalue) values (?, ?)"), {name, value});
    }
    void HospitalPatient(const QString &id, const QString &forename, const QString &surname,
                         const QString &sex = QString(), const QString &ethnicCode = QString(),
                         const QString &dob = QStringLiteral("1960-05-04"))
    {
        Run(QStringLiteral(
                "insert into hissPatients (patient_id, forename1, surname, dob, ethnic_group_code, "
                "sex_code) values (?, ?, ?, ?, ?, ?)"),
            {id, forename, surname, dob, ethnicCode, sex});
    }

private:
    QTemporaryDir FFolder;
    TEPRConnection FConnection;
};
