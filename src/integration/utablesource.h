#pragma once
// The tables of a database that the meter programs' databases are read from: their names, and one whole
// table at a time. The conversions filter, join, group and order the rows themselves.

#include "integration/udatarows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class ITableSource
{
public:
    virtual ~ITableSource() = default;

    // The names of the user's tables; raises EDatabaseError when the database cannot be read.
    virtual QStringList TableNames() = 0;
    // The whole table of a name as listed; raises EDatabaseError when it cannot be read.
    virtual TDataRows ReadTable(const QString &name) = 0;
};

// The listed name equal to name, letter case ignored; empty when there is none.
QString FindTable(ITableSource &source, const QString &name);
// The table of that name, letter case ignored; EDatabaseError "The database has no table <name>" when
// there is none.
TDataRows ReadTableIgnoringCase(ITableSource &source, const QString &name);

// Reads the comma-separated text that mdb-export writes: a heading line of column names, then one line
// per row. A field in double quotes may hold commas and line breaks, and "" in it stands for one quote;
// an empty field without quotes is null. Malformed text raises EDatabaseError naming its line.
TDataRows ParseExportedTable(const QByteArray &text);

// Tables as files in one folder, NAME.csv each, in mdb-export's form: databases written by hand.
class TCSVFolderTableSource : public ITableSource
{
public:
    explicit TCSVFolderTableSource(QString folder) : FFolder(std::move(folder)) {}

    QStringList TableNames() override;
    TDataRows ReadTable(const QString &name) override;

private:
    QString FFolder;
};
