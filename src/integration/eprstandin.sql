-- The SQLite stand-in for an EPR database, for tests and trials: the tables and columns that Telvo reads
-- and writes, and beside them the hospital system's patients, which a site keeps in a database of its own.
-- Texts compare without regard to letter case, as a SQL Server database does by default. Dates are texts
-- "yyyy-mm-dd hh:mm:ss". The stored procedures are functions of Telvo's stand-in connection.

CREATE TABLE tblAgentsConstrain (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblNegGS (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblConfound (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblPosGS (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblTreatmentsConstrain (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblSetsConstrain (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblCompanies (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblExposureLevels (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblMeters (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblRace (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblJobsConstrain (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
CREATE TABLE tblConfiguration (varname TEXT COLLATE NOCASE, varvalue TEXT COLLATE NOCASE);

CREATE TABLE tblMain (
    recordid INTEGER PRIMARY KEY AUTOINCREMENT,
    pid TEXT COLLATE NOCASE,
    firstname TEXT COLLATE NOCASE,
    surname TEXT COLLATE NOCASE,
    race INTEGER,
    height REAL,
    visittype INTEGER,
    relativepath TEXT COLLATE NOCASE,
    filename TEXT COLLATE NOCASE,
    ifilename INTEGER,
    usernamemodified TEXT COLLATE NOCASE,
    plotted INTEGER NOT NULL DEFAULT 0,
    plotdate TEXT,
    copyinnotes INTEGER,
    stored INTEGER,
    quality INTEGER,
    company INTEGER,
    posgs INTEGER,
    neggs INTEGER,
    meter INTEGER,
    confound INTEGER,
    exposure INTEGER,
    startdate TEXT,
    enddate TEXT,
    telvo2b REAL,
    telvo2bdesc TEXT COLLATE NOCASE,
    ostikabs REAL,
    ostikpcnt REAL,
    ostikdesc TEXT COLLATE NOCASE,
    hourly REAL,
    hourlydesc TEXT COLLATE NOCASE,
    hasopinion INTEGER NOT NULL DEFAULT 0,
    interpretation TEXT COLLATE NOCASE,
    dailypic TEXT COLLATE NOCASE,
    hourlypic TEXT COLLATE NOCASE,
    hourlyfwpic TEXT COLLATE NOCASE,
    shifttrendspic TEXT COLLATE NOCASE,
    conclusionspic TEXT COLLATE NOCASE,
    datasheetpic TEXT COLLATE NOCASE,
    nonhospitalrecord INTEGER NOT NULL DEFAULT 0,
    deleted INTEGER NOT NULL DEFAULT 0,
    received INTEGER NOT NULL DEFAULT 0,
    requestdate TEXT,
    receivedate TEXT
);

CREATE TABLE tblAgents (recordid INTEGER, agentid INTEGER, confirmed INTEGER, challengeresult INTEGER NOT NULL DEFAULT 0,
                        igeresult INTEGER NOT NULL DEFAULT 0);
CREATE TABLE tblTreatments (recordid INTEGER, treatmentid INTEGER);
CREATE TABLE tblJobs (recordid INTEGER, jobid INTEGER, exposed INTEGER);
CREATE TABLE tblSets (recordid INTEGER, setid INTEGER);
CREATE TABLE tblOpinions (recordid INTEGER, opinion TEXT COLLATE NOCASE, score TEXT COLLATE NOCASE,
                          username TEXT COLLATE NOCASE, opiniondate TEXT);
CREATE TABLE tblErrors (recordid INTEGER, error TEXT COLLATE NOCASE, errordate TEXT, deleteonsave INTEGER,
                        combined INTEGER);
-- One row per patient: the combined graph's file and whether it left records out.
CREATE TABLE tblCombinedPics (pid TEXT COLLATE NOCASE PRIMARY KEY, anyerrors INTEGER, combinedpic TEXT COLLATE NOCASE);

-- The hospital system's patients.
CREATE TABLE hissPatients (patient_id TEXT COLLATE NOCASE PRIMARY KEY, forename1 TEXT, surname TEXT, dob TEXT,
                           ethnic_group_code TEXT, sex_code TEXT);
