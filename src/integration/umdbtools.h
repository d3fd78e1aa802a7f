#pragma once
// The tables of an Access database file, read through mdbtools' mdb-tables and mdb-export. Their own
// SQL cannot join or group, so whole tables are read and the conversions do the rest. They run in the C
// locale with ISO dates, date-times "yyyy-mm-dd hh:nn:ss" and binary columns in hexadecimal.

#include "integration/utablesource.h"

class TMdbToolsTableSource : public ITableSource
{
public:
    explicit TMdbToolsTableSource(const QString &fileName);

    // Raise EDatabaseError when mdbtools is not installed, or with what it says when it cannot read the
    // file or the table.
    QStringList TableNames() override;
    TDataRows ReadTable(const QString &name) override;

private:
    QString FFileName;
};
