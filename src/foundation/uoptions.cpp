/*
 * Holds the program's settings, from file folders and printing to server addresses and database
 * connections, and keeps them in the store given to the constructor. Load lays defaults under
 * whatever the store can supply, and Save writes the fields back, at the latest on destruction.
 * Some state is left out of Save: the EPR's availability and root path come from querying the
 * database, its folder is read from another store, and client identities are written as they are
 * created. The remaining methods use these settings to name new record files and to make the
 * spreadsheet program.
 */
#include "foundation/uoptions.h"

#include "foundation/clientidentities.h"
#include "foundation/fileio.h"
#include "foundation/mainformservices.h"
#include "foundation/strings_text.h"
#include "foundation/telvoconstants.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uregistry.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QString VersionsPath = QStringLiteral("Options\\Versions");
const QString FilesPath = QStringLiteral("Options\\Files");
const QString PrintingPath = QStringLiteral("Options\\Printing");
const QString OptionsPath = QStringLiteral("Options");
const QString EPRPath = QStringLiteral("Options\\EPR");
const QString InternetPath = QStringLiteral("Options\\Internet");
const QString ClientIdentitiesPath = QStringLiteral("Options\\Internet\\ClientIdentities");

// The database program keeps its folder in a store of its own.
const QString DatabaseOrganisation = QStringLiteral("ROZOROD");

// The stand-in record server on this computer, as tools/run starts it.
const QString DefaultWebServiceURL = QStringLiteral("http://127.0.0.1:8421/bin");
// The placeholder that earlier versions wrote into every user's settings at exit: it names no server and
// reads as the built-in address.
const QString FormerDefaultWebServiceURL =
    QStringLiteral("https://www.telvo.example/cgi-bin/telvoserver.exe/BIN");
const QString DefaultInternetTestSiteURL = QStringLiteral("https://www.example.com/");
// The home page of the stand-in record server as "tools/record-server" starts it.
const QString DefaultTelvoWebSiteURL = QStringLiteral("http://127.0.0.1:8421/");
// No user or password: the site's connection string supplies them.
const QString DefaultEPRConnectionString =
    QStringLiteral("Persist Security Info=True;Initial Catalog=ravevuri;Data Source=eprserver");
const QString DefaultDemographicConnectionString =
    QStringLiteral("Persist Security Info=True;Initial Catalog=Demographics;Data Source=demographicsserver");

// Stays null until RegisterExcel97Program is called; CreateExcelComObject throws while it is.
TSpreadsheetProgramMaker Excel97Maker = nullptr;

// Runs one read; a value that cannot be read or converted leaves its field alone.
template <typename Read> void Guarded(Read read)
{
    // The assignment sits inside the read, after any conversion, so an exception leaves the field
    // with the value it had before.
    try {
        read();
    } catch (const Exception &) {
    }
}

QString DocumentsFolder()
{
    return AddTrailingBackslash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// The extensions are compared ignoring letter case: a record saved as "Telvo1.txf" takes the name
// "Telvo1" as surely as "Telvo1.TXF" would.
bool AnyRecordFileExists(const QString &folder, const QString &prefix, int index)
{
    const QString stem = prefix + QString::number(index);
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({stem + QStringLiteral(".*")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        // The name filter ignores letter case and takes a * or ? in the prefix as a wildcard; this
        // keeps only names that begin with the exact stem.
        if (!name.startsWith(stem))
            continue;
        // All that follows the number, so for "A1" the file "A1.tdf" counts while "A1.old.tdf"
        // does not.
        const QString ext = name.mid(stem.size());
        for (const char *recordExt : {".TDF", ".TD1", ".TXF"})
            if (ext.compare(QLatin1String(recordExt), Qt::CaseInsensitive) == 0 &&
                FileExistsFollowingLinks(dir.filePath(name)))
                return true;
    }
    return false;
}

// A plain notice without caption or help address.
void Tell(IProcessUserMessage &messages, const QString &text)
{
    messages.processUserMessage(QString(), text, QString());
}

// Touches the lock while it still holds this run's claim: a run that slept past the stale time may find it
// taken by a run elsewhere, whose lock it leaves alone.
void KeepLockFresh(const QString &fileName, const QByteArray &claim)
{
    QFile file(fileName);
    // ExistingOnly keeps a refresh from creating the lock file again once it is gone.
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && file.readAll() == claim)
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

} // namespace

QString DefaultPersonalDetailsFilename()
{
    return DocumentsFolder() + QStringLiteral("telvopatientdetails.tpd");
}

// constinit sets these up before any dynamic initialiser runs, so code in other units can use them
// during start-up.
constinit TPlugPoint<TProgramOptions> ProgramOptionsPoint;
constinit TPlugPoint<IEPRDatabase> EPRDatabasePoint;

void RegisterExcel97Program(TSpreadsheetProgramMaker maker)
{
    Excel97Maker = maker;
}

// The store is kept by pointer and must outlive the options, because the destructor still writes
// to it.
TProgramOptions::TProgramOptions(TProgramInformation &store) : FStore(&store)
{
    Load();
}

TProgramOptions::~TProgramOptions()
{
    // The result is dropped here; code that needs to know whether the settings were written must
    // call Save itself.
    Save();
}

// Gives every setting a starting value, which stands wherever Load finds nothing usable. The
// connection strings start empty: their built-in values are filled in only when ReadEPR and
// ReadDemographic first need them.
void TProgramOptions::SetDefault()
{
    ExcelVersion = efExcel97;
    DefaultDirectory = DocumentsFolder();
    LastOpenDirectory.clear();
    FilePrefix = QStringLiteral("A");
    DatabasePresent = false;
    DatabaseDirectory.clear();
    ReversePrinting = false;
    PrintCompatibility = true;
    UserName.clear();
    UserEmail.clear();
    FUseEPR = false;
    FEPRAvailable = false;
    FEPRConnectionString.clear();
    FDemographicConnectionString.clear();
    FEPRRootPath.clear();
    FInternetPersonalDetailsFilename = DefaultPersonalDetailsFilename();
    FInternetWebServiceURL = DefaultWebServiceURL;
    FInternetTestSiteURL = DefaultInternetTestSiteURL;
    FTelvoWebSiteURL = DefaultTelvoWebSiteURL;
    FHelpSiteURL.clear();
    FZozovaNotificationRegion.clear();
}

void TProgramOptions::Load()
{
    SetDefault();
    TProgramInformation &store = *FStore;
    const auto loadText = [&](const QString &path, const QString &name, QString &field) {
        // The field's present value is passed as the fallback, so a setting absent from the store
        // keeps its default.
        Guarded([&] { field = store.LoadString(path, name, field); });
    };
    const auto loadYesNo = [&](const QString &path, const QString &name, bool &field) {
        // Here the fallback is the word "No" and not the field's present value, so an absent flag
        // reads as false.
        Guarded([&] { field = TextToBoolean(store.LoadString(path, name, "No"), "Yes", "No"); });
    };

    Guarded([&] { ExcelVersion = StringToExportFormat(store.LoadString(VersionsPath, "Excel", QString())); });
    loadText(FilesPath, "DefaultDirectory", DefaultDirectory);
    // Kept with its separator, because AnyRecordFileExists and the file names built later start
    // from this folder.
    DefaultDirectory = AddTrailingBackslash(DefaultDirectory);
    loadText(FilesPath, "LastOpenDirectory", LastOpenDirectory);
    loadText(FilesPath, "FilePrefix", FilePrefix);
    loadYesNo(PrintingPath, "ReversePrinting", ReversePrinting);
    loadYesNo(PrintingPath, "PrintCompatibility", PrintCompatibility);
    loadText(OptionsPath, "UserName", UserName);
    loadText(OptionsPath, "UserEmail", UserEmail);
    loadText(EPRPath, "EPRConnectionString", FEPRConnectionString);
    loadText(EPRPath, "DemographicConnectionString", FDemographicConnectionString);
    Guarded([&] { FUseEPR = store.LoadBoolean(EPRPath, "Use", FUseEPR); });
    loadText(InternetPath, "personaldetailsfilename", FInternetPersonalDetailsFilename);
    loadText(InternetPath, "webserviceurl", FInternetWebServiceURL);
    // The replacement is made in the field, so the next Save also puts the new address into the
    // store.
    if (FInternetWebServiceURL == FormerDefaultWebServiceURL)
        FInternetWebServiceURL = DefaultWebServiceURL;
    loadText(InternetPath, "internettestsiteurl", FInternetTestSiteURL);
    loadText(InternetPath, "websiteurl", FTelvoWebSiteURL);
    loadText(InternetPath, "helpsiteurl", FHelpSiteURL);
    loadText(InternetPath, "notificationregion", FZozovaNotificationRegion);

    // This store is only read: Save leaves the folder alone, and whether there is a database
    // follows from the folder being known.
    TProgramInformation database(DatabaseOrganisation, QString());
    Guarded([&] { DatabaseDirectory = database.LoadString(QString(), "dbpath", QString()); });
    DatabasePresent = !DatabaseDirectory.isEmpty();
}

bool TProgramOptions::Save()
{
    TProgramInformation &store = *FStore;
    const auto yesNo = [](bool flag) { return flag ? QStringLiteral("Yes") : QStringLiteral("No"); };
    bool saved = store.SaveString(VersionsPath, "Excel", ExportFormatToString(TExportFormat(ExcelVersion)));
    // The call stands before "&& saved" so that it is always made: were the order reversed, one
    // failed write would skip all those after it. The result is true only if every write
    // succeeded.
    saved = store.SaveString(FilesPath, "DefaultDirectory", DefaultDirectory) && saved;
    saved = store.SaveString(FilesPath, "LastOpenDirectory", LastOpenDirectory) && saved;
    saved = store.SaveString(FilesPath, "FilePrefix", FilePrefix) && saved;
    saved = store.SaveString(PrintingPath, "ReversePrinting", yesNo(ReversePrinting)) && saved;
    saved = store.SaveString(PrintingPath, "PrintCompatibility", yesNo(PrintCompatibility)) && saved;
    saved = store.SaveString(OptionsPath, "UserName", UserName) && saved;
    saved = store.SaveString(OptionsPath, "UserEmail", UserEmail) && saved;
    saved = store.SaveString(EPRPath, "EPRConnectionString", FEPRConnectionString) && saved;
    saved = store.SaveString(EPRPath, "DemographicConnectionString", FDemographicConnectionString) && saved;
    saved = store.SaveBoolean(EPRPath, "Use", FUseEPR) && saved;
    saved =
        store.SaveString(InternetPath, "personaldetailsfilename", FInternetPersonalDetailsFilename) && saved;
    saved = store.SaveString(InternetPath, "webserviceurl", FInternetWebServiceURL) && saved;
    saved = store.SaveString(InternetPath, "internettestsiteurl", FInternetTestSiteURL) && saved;
    saved = store.SaveString(InternetPath, "websiteurl", FTelvoWebSiteURL) && saved;
    saved = store.SaveString(InternetPath, "helpsiteurl", FHelpSiteURL) && saved;
    saved = store.SaveString(InternetPath, "notificationregion", FZozovaNotificationRegion) && saved;
    return saved;
}

QUuid TProgramOptions::ClientIdentity(const QString &serverAddress)
{
    // Named by a digest: an address's slashes and colons are no part of a name the store keeps.
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(serverAddress.trimmed().toLower().toUtf8(), QCryptographicHash::Sha1)
            .toHex());
    if (const auto known = FClientIdentities.find(name); known != FClientIdentities.end())
        return known->second.Identity;
    // The entry is made before the lock is tried, so each path below fills it and a later call
    // finds it.
    TClientIdentity &kept = FClientIdentities[name];
    // A folder of its own: the Telvo folder beside it holds the local backups.
    const QString folder = GetAppDataFolder() + QStringLiteral("/Telvo/Running");
    QDir().mkpath(folder);
    auto inUse = std::make_unique<QLockFile>(folder + QStringLiteral("/client-%1.lock").arg(name));
    // Qt tells a lock left by an ended run on this computer by its process; one left on another computer
    // sharing the folder only by its age, which the run holding it keeps young.
    inUse->setStaleLockTime(std::chrono::minutes(ClientLockStaleAfterMinutes));
    // tryLock does not wait. The throw-away identity is not written to the store, where the
    // lasting one belongs to the run that holds the lock.
    if (!inUse->tryLock()) {
        kept.Identity = MakeThrowAwayClientIdentity();
        return kept.Identity;
    }
    // The entry owns the lock from here on, so it is held as long as the entry exists and not just
    // for this call.
    kept.InUse = std::move(inUse);
    // What the lock holds now is this run's claim.
    QFile claim(kept.InUse->fileName());
    // If the file cannot be read the claim is empty; it then matches no lock file with contents,
    // and the refresh leaves the file untouched.
    const QByteArray contents = claim.open(QIODevice::ReadOnly) ? claim.readAll() : QByteArray();
    kept.Refresh = std::make_unique<QTimer>();
    kept.Refresh->callOnTimeout(
        [fileName = claim.fileName(), contents] { KeepLockFresh(fileName, contents); });
    // Several refreshes fit into one stale period, so a late one does not cost the lock. The
    // division is in whole minutes: 20 gives 3, and a constant below 6 would give 0.
    kept.Refresh->start(std::chrono::minutes(ClientLockStaleAfterMinutes) / 6);
    // Read only once the lock is held; otherwise two runs starting together could both find
    // nothing and each store a new identity.
    Guarded([&] {
        kept.Identity = QUuid::fromString(FStore->LoadString(ClientIdentitiesPath, name, QString()));
    });
    // Covers an absent entry, a failed read and text that is no valid identity. The new one is
    // saved at once, so that it survives even if this run never reaches Save.
    if (kept.Identity.isNull()) {
        kept.Identity = QUuid::createUuid();
        FStore->SaveString(ClientIdentitiesPath, name, kept.Identity.toString(QUuid::WithBraces));
    }
    return kept.Identity;
}

std::unique_ptr<ISpreadsheetProgram> TProgramOptions::CreateExcelComObject() const
{
    // Excel 97 is the only version there is; a machine without it cannot make one either.
    if (ExcelVersion == efExcel97 && Excel97Maker)
        return Excel97Maker();
    throw Exception(
        QStringLiteral("Unknown Excel Version, use \"Tools - Options\" to choose the correct version"));
}

// Finds the lowest number, from 1, that no record file in the folder uses under any of the record
// extensions. Gaps are filled: with A1.TDF and A3.TXF present the result is 2.
int TProgramOptions::GenAutoTDFTD1TXFFilenameIndex(const QString &folder, const QString &prefix)
{
    int index = 1;
    while (AnyRecordFileExists(folder, prefix, index))
        index = CheckedAdd(index, 1);
    return index;
}

int TProgramOptions::GenAutoTDFTD1TXFFilenameIndex(const QString &firstFolder, const QString &secondFolder,
                                                   const QString &prefix)
{
    int index = 1;
    // The number must be free in both folders: A1 in the first and A2 in the second give 3.
    while (AnyRecordFileExists(firstFolder, prefix, index) ||
           AnyRecordFileExists(secondFolder, prefix, index))
        index = CheckedAdd(index, 1);
    return index;
}

// Proposes a path for a new record, also avoiding names used in the database's own file folder
// when there is a database. Nothing is created or reserved, so the same name comes back until a
// file takes it. The extension is appended as given and must bring its dot.
QString TProgramOptions::AutoGenereateFilename(const QString &ext) const
{
    const int index = DatabasePresent
                          ? GenAutoTDFTD1TXFFilenameIndex(DefaultDirectory,
                                                          AddTrailingBackslash(DatabaseDirectory) +
                                                              QStringLiteral("Telvo Files"),
                                                          FilePrefix)
                          : GenAutoTDFTD1TXFFilenameIndex(DefaultDirectory, FilePrefix);
    return AddTrailingBackslash(DefaultDirectory) + FilePrefix + QString::number(index) + ext;
}

void TProgramOptions::getEPROptionsFromDatabase(IProcessUserMessage &messages)
{
    IEPRDatabase *database = EPRDatabasePoint.Plugged();
    if (!EPRUserInterface || !FUseEPR || !database)
        return;
    // Lives until the method returns, so it spans both reads, including any messages they report.
    TMainFormDisabled disabled;
    // This order matters: ReadEPR may set FEPRAvailable to true, while ReadDemographic can only
    // withdraw it. The other way round, a failed demographic connection could be overwritten.
    ReadEPR(*database, messages);
    ReadDemographic(*database, messages);
}

void TProgramOptions::ReadEPR(IEPRDatabase &database, IProcessUserMessage &messages)
{
    // Copied before the default is filled in: an empty string is passed on to the database as
    // empty, while the field takes the built-in text, which Save will store.
    const QString connectionString = FEPRConnectionString;
    if (connectionString.isEmpty())
        FEPRConnectionString = DefaultEPRConnectionString;
    try {
        database.OpenAllEPR(connectionString);
        FEPRRootPath = database.getConfigVar(QStringLiteral("rootpath"));
        // Set before the version is checked; each failure below takes it back.
        FEPRAvailable = true;
        const QString minVersion = database.getConfigVar(QStringLiteral("minversion"));
        int version = 0;
        // Caught here and not by the outer handler, which would report unreadable version text as
        // a connection problem.
        try {
            version = StrToInt(minVersion);
        } catch (const EConvertError &) {
            FEPRAvailable = false;
            Tell(messages,
                 QStringLiteral(
                     "The database does not contain a valid version. Please get Jarn to sort it out."));
            return;
        }
        // The highest database version this code accepts is 2: a "minversion" of 2 keeps the EPR
        // available, 3 withdraws it and asks for an upgrade.
        if (version > 2) {
            FEPRAvailable = false;
            Tell(messages, QStringLiteral("The database has been changed. Please upgrade to the latest "
                                          "version of Telvo to access the EPR."));
        }
    } catch (const Exception &e) {
        FEPRAvailable = false;
        Tell(messages,
             QStringLiteral("Cannot connect to the EPR, please check the connection string. ") + e.Message());
    }
}

void TProgramOptions::ReadDemographic(IEPRDatabase &database, IProcessUserMessage &messages)
{
    const QString connectionString = FDemographicConnectionString;
    if (connectionString.isEmpty())
        FDemographicConnectionString = DefaultDemographicConnectionString;
    try {
        database.OpenAllDemographic(connectionString);
    } catch (const Exception &e) {
        // The EPR counts as available only if both databases open, so a failure here withdraws it
        // even after ReadEPR succeeded.
        FEPRAvailable = false;
        Tell(messages,
             QStringLiteral(
                 "Cannot connect to the Demographic database, please check the connection string. ") +
                 e.Message());
    }
}

TProgramOptions *RegisteredProgramOptions()
{
    return ProgramOptionsPoint.Plugged();
}
