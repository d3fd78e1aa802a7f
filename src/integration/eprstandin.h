#pragma once
// The SQLite stand-in for an EPR database: its schema (eprstandin.sql, built into the program) and its
// stored procedures, which run as functions of the connection with the same names, parameters and
// result columns as a site's.

#include "integration/eprconnection.h"

// Makes a new stand-in database in the file with the schema's tables, all empty. Raises EDatabaseError
// when the file exists already or cannot be written.
void CreateEPRStandIn(const QString &databaseFile);

// Runs the stand-in's procedure of the call's name on the connection; in-out parameters take the
// returned values. An unknown procedure raises EDatabaseError, as the database would.
TDataRows CallStandInProcedure(TEPRConnection &connection, TEPRCall &call);
