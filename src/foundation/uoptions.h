#pragma once
// The program-wide settings that are not about analysis: spreadsheet program, folders and prefix of
// new record files, printing switches, the user's name and address, the electronic patient record
// (EPR) connection and the record server. Loaded from the settings store when made, saved when freed.

#include "foundation/constants.h"
#include "foundation/plugpoint.h"

#include "foundation/sysutils.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <map>
#include <memory>

class IProcessUserMessage;
class QLockFile;
class QTimer;
class TProgramInformation;

// The patient-details file of a user who never chose one: "telvopatientdetails.tpd" in the documents
// folder.
QString DefaultPersonalDetailsFilename();

// A spreadsheet program that exports drive. Rows and columns count from 1, as the spreadsheet numbers
// them. Every operation raises Exception when the program fails.
class ISpreadsheetProgram
{
public:
    virtual ~ISpreadsheetProgram() = default;
    // Starts the program; raises when it cannot be started.
    virtual void Open() = 0;
    virtual void setVisible(bool visible) = 0;
    // Quits the program without asking about unsaved work.
    virtual void Close() = 0;
    // A new workbook with one sheet of each name, the first active.
    virtual void NewWorkbook(const QStringList &sheetNames) = 0;
    // Cells of the active sheet.
    virtual void setCell(int row, int column, const QString &text) = 0;
    virtual void setCellDT(int row, int column, TDateTime value) = 0;
    virtual void setCellE(int row, int column, long double value) = 0;
};

// Makes the Excel 97 program where a machine has one; none is registered on this system.
using TSpreadsheetProgramMaker = std::unique_ptr<ISpreadsheetProgram> (*)();
// nullptr removes the maker.
void RegisterExcel97Program(TSpreadsheetProgramMaker maker);

// The EPR's databases, where a site has them. Every operation raises Exception on failure. A user and
// password come only from the site's connection strings: the program holds none of its own.
class IEPRDatabase
{
public:
    virtual ~IEPRDatabase() = default;
    // Opens the EPR database and its lookup tables; an empty connection string keeps the
    // database's own.
    virtual void OpenAllEPR(const QString &connectionString) = 0;
    // A value of the EPR's configuration table, its name compared without regard to case.
    virtual QString getConfigVar(const QString &name) = 0;
    // Opens the patient demographics database, as OpenAllEPR.
    virtual void OpenAllDemographic(const QString &connectionString) = 0;
};

// The database stays the caller's; nullptr removes it. Without one the EPR is never reached.
extern TPlugPoint<IEPRDatabase> EPRDatabasePoint;

class TProgramOptions
{
public:
    // Loads from the store, which must outlive the options.
    explicit TProgramOptions(TProgramInformation &store);
    // Saves.
    ~TProgramOptions();
    TProgramOptions(const TProgramOptions &) = delete;
    TProgramOptions &operator=(const TProgramOptions &) = delete;

    void SetDefault();
    // Loading never fails: a value that cannot be read keeps its field as it was.
    void Load();
    // False when the store could not be written.
    bool Save();

    // Records are never taken as living in the EPR.
    bool UsingEPR() const { return false; }
    // Reads the EPR's settings when it is switched on and reachable; problems go to messages.
    void getEPROptionsFromDatabase(IProcessUserMessage &messages);

    // A new spreadsheet program; raises Exception when none of the chosen version can be made.
    std::unique_ptr<ISpreadsheetProgram> CreateExcelComObject() const;

    // A free automatic name for a new record file in the default folder, ending in ext.
    QString AutoGenereateFilename(const QString &ext) const;
    // The first index from 1 up for which no prefix + index with the extensions ".TDF", ".TD1" and
    // ".TXF" exists in the folder (or in either folder).
    static int GenAutoTDFTD1TXFFilenameIndex(const QString &folder, const QString &prefix);
    static int GenAutoTDFTD1TXFFilenameIndex(const QString &firstFolder, const QString &secondFolder,
                                             const QString &prefix);

    bool UseEPR() const { return FUseEPR; }
    void setUseEPR(bool use) { FUseEPR = use; }
    bool EPRAvailable() const { return FEPRAvailable; }
    const QString &EPRConnectionString() const { return FEPRConnectionString; }
    void setEPRConnectionString(const QString &text) { FEPRConnectionString = text; }
    const QString &DemographicConnectionString() const { return FDemographicConnectionString; }
    void setDemographicConnectionString(const QString &text) { FDemographicConnectionString = text; }
    const QString &EPRRootPath() const { return FEPRRootPath; }
    const QString &InternetPersonalDetailsFilename() const { return FInternetPersonalDetailsFilename; }
    void setInternetPersonalDetailsFilename(const QString &name) { FInternetPersonalDetailsFilename = name; }
    const QString &InternetWebServiceURL() const { return FInternetWebServiceURL; }
    void setInternetWebServiceURL(const QString &url) { FInternetWebServiceURL = url; }
    // The connection checker's two web sites: a well-known public one, which tells whether the internet can
    // be reached at all, and the system's own.
    const QString &InternetTestSiteURL() const { return FInternetTestSiteURL; }
    void setInternetTestSiteURL(const QString &url) { FInternetTestSiteURL = url; }
    const QString &TelvoWebSiteURL() const { return FTelvoWebSiteURL; }
    void setTelvoWebSiteURL(const QString &url) { FTelvoWebSiteURL = url; }
    // Where the help pages live (each page is the address followed by its number); empty when this
    // installation has no help site.
    const QString &HelpSiteURL() const { return FHelpSiteURL; }
    void setHelpSiteURL(const QString &url) { FHelpSiteURL = url; }
    // The identity this program's messages carry to the record server at the address, made the first time
    // and kept in the store at once, so that the server knows this computer after either restarts. The
    // server keeps one log-on per identity: while another program of this user holds the kept one, this
    // run makes a throw-away one of its own (foundation/clientidentities.h), so that the two log on, and
    // off, apart. The hold is a lock file that the run keeps fresh: one left behind by a run that ended is
    // taken over at once on the computer that made it, and from another computer sharing the folder once
    // it is ClientLockStaleAfterMinutes old.
    static constexpr int ClientLockStaleAfterMinutes = 60;
    QUuid ClientIdentity(const QString &serverAddress);
    const QString &ZozovaNotificationRegion() const { return FZozovaNotificationRegion; }
    void setZozovaNotificationRegion(const QString &region) { FZozovaNotificationRegion = region; }

    // Spreadsheet program: 0 none, 1 Excel 97.
    uint8_t ExcelVersion = efExcel97;
    // Folder for new record files, with a trailing "/".
    QString DefaultDirectory;
    // The folder record files were last opened from; empty until then.
    QString LastOpenDirectory;
    // Prefix of automatic file names.
    QString FilePrefix;
    // A database folder is configured (by the database program's own settings).
    bool DatabasePresent = false;
    QString DatabaseDirectory;
    bool ReversePrinting = false;
    bool PrintCompatibility = true;
    QString UserName;
    QString UserEmail;

private:
    void ReadEPR(IEPRDatabase &database, IProcessUserMessage &messages);
    void ReadDemographic(IEPRDatabase &database, IProcessUserMessage &messages);

    TProgramInformation *FStore;
    bool FUseEPR = false;
    bool FEPRAvailable = false;
    QString FEPRConnectionString;
    QString FDemographicConnectionString;
    QString FEPRRootPath;
    QString FInternetPersonalDetailsFilename;
    QString FInternetWebServiceURL;
    QString FInternetTestSiteURL;
    QString FTelvoWebSiteURL;
    QString FHelpSiteURL;
    QString FZozovaNotificationRegion;
    struct TClientIdentity
    {
        QUuid Identity;
        // Held while this run uses the kept identity; none when another run held it.
        std::unique_ptr<QLockFile> InUse;
        // Keeps the held lock fresh.
        std::unique_ptr<QTimer> Refresh;
    };
    // By the digest of the server's address.
    std::map<QString, TClientIdentity> FClientIdentities;
};

// The options of the run, which the start-up makes and registers; nullptr before, and in tests that
// register none. Not owned.
extern TPlugPoint<TProgramOptions> ProgramOptionsPoint;
TProgramOptions *RegisteredProgramOptions();
