#include "server/upersonaldetailsfile.h"

#include "foundation/busycursor.h"
#include "foundation/fileio.h"
#include "foundation/helppages.h"
#include "foundation/mainformservices.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uoptions.h"
#include "foundation/ushowmessageandurl.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/tdfexceptions.h"
#include "record/uobjects_record.h"
#include "record/xmlvalues.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_records.h"
#include "server/xmlencoding.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <pugixml.hpp>

#include <optional>

namespace {

constexpr int HelpNewOrMissingFile = 4481;
constexpr int HelpReading = 4573;
constexpr int HelpSaving = 4687;
constexpr int HelpOpening = 4705;

const QString CouldNotSaveCaption = QStringLiteral("Could not save the patient details");
const QString NewFileCaption = QStringLiteral("New patient details file created");
const QString NewFileNotice = QStringLiteral("Telvo has now created a new patient details file.");

void Report(IProcessUserMessage &sink, const QString &caption, const QString &text, int helpPage)
{
    sink.processUserMessage(caption, text, HelpPageUrl(helpPage));
}

// The text, a blank line and the file named.
QString NamingTheFile(const QString &text, const QString &fileName)
{
    return text + QStringLiteral("\r\n\r\n") + fileName + QLatin1Char('.');
}

// Stands in for the file's "others' writing denied": held from the reading of a file to the end of
// its writing, so that two saves never interleave and neither loses the other's entry.
class TPersonalDetailsFileLock
{
public:
    explicit TPersonalDetailsFileLock(const QString &fileName)
        : FName(fileName + QStringLiteral(".lock")), FLock(FName)
    {
    }
    // False, with the reason, when another save holds the file or the lock cannot be made.
    bool Lock(QString &reason)
    {
        if (FLock.tryLock(PersonalDetailsLockWaitMs))
            return true;
        reason = FLock.error() == QLockFile::LockFailedError
                     ? QStringLiteral("The file is being saved by another program")
                     : SystemReason();
        return false;
    }

private:
    // The lock file tells only that it could not be made; the system says why ("Read-only file system",
    // "Permission denied", ...).
    QString SystemReason() const
    {
        QFile probe(FName);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return probe.errorString();
        probe.remove();
        return QStringLiteral("The file cannot be locked");
    }

    QString FName;
    QLockFile FLock;
};

// The new file is written beside the old one and replaces it only when committed; a save that fails
// or is abandoned leaves the old file as it was.
bool OpenReplacement(QSaveFile &file, QString &reason)
{
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Locks the file and opens its replacement; a failure is reported with the caller's words.
bool StartSave(TPersonalDetailsFileLock &lock, QSaveFile &replacement, IProcessUserMessage &sink,
               const QString &failureText, const QString &failureCaption)
{
    QString reason;
    if (lock.Lock(reason) && OpenReplacement(replacement, reason))
        return true;
    Report(sink, failureCaption, failureText + QStringLiteral(". Message returned: ") + reason, HelpOpening);
    return false;
}

// The document's version; nothing when it has no root, no "version" under the root, or one that is
// not a number, which cannot be compared with ours: such a file is not written over.
std::optional<int32_t> DocumentVersion(const pugi::xml_document &document)
{
    const pugi::xml_node version = NodeByName(document.document_element(), QStringLiteral("version"));
    if (!version)
        return std::nullopt;
    try {
        return ValueAsInteger(version);
    } catch (const EConvertError &) {
        return std::nullopt;
    }
}

// A text the file holds that no save could write (a control character, as "&#1;" or raw) is left out,
// and the user is told where, so that the patients' identities can always be saved again.
void ReportCharactersLeftOut(pugi::xml_document &document, const QList<pugi::xml_node> &nulsLeftOut,
                             IProcessUserMessage &sink)
{
    for (const TNonXMLText &text : RemoveNonXMLCharacters(document, nulsLeftOut))
        Report(sink, QStringLiteral("Characters left out of the patient details"),
               NonXMLCharactersLeftOutMessage(ElementPath(text.Element), text.Characters), HelpReading);
}

// A save stopped because what it would write does not open again. Reported without "Unexpected Error".
TELVO_DECLARE_EXCEPTION(EPersonalDetailsNotReadable, EPersonalDetails)

// The one copy of the patients' identities is never replaced by a file that opening would refuse.
void CheckOpensAgain(const QByteArray &bytes)
{
    QString reason;
    try {
        pugi::xml_document document;
        ParsePersonalDetailsDocument(document, bytes);
        const std::optional<int32_t> version = DocumentVersion(document);
        if (!version || *version > PersonalDetailsVersion)
            reason = QStringLiteral("its version is not one this program reads");
    } catch (const std::exception &e) {
        reason = ExceptionMessage(e);
    }
    if (!reason.isEmpty())
        throw EPersonalDetailsNotReadable(
            QStringLiteral("The patient details were not saved because the file would not have opened "
                           "again (%1). The patient details file has been left as it was.")
                .arg(reason));
}

// "Unexpected Error: ", the message and what was being done, unless the save was stopped on purpose.
QString SaveFailureText(const std::exception &e, const QString &doing = QString())
{
    if (dynamic_cast<const EPersonalDetailsNotReadable *>(&e))
        return ExceptionMessage(e);
    return QStringLiteral("Unexpected Error: ") + ExceptionMessage(e) + doing;
}

// The document a file that does not exist yet starts with.
std::unique_ptr<pugi::xml_document> NewPersonalDetailsDocument()
{
    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_node root = document->append_child("personaldetails");
    NodeNew(root, "records");
    NodeNew(root, "patients");
    WriteInteger(root, "version", PersonalDetailsVersion);
    return document;
}

// A user who never chose a patient-details file has the default one: it is made without a question and
// said in one sentence of the hint line. A chosen file that has gone is asked about, since the identities
// of its patients would be missing.
bool IsDefaultFile(const QString &fileName)
{
    return QFileInfo(fileName).absoluteFilePath() ==
           QFileInfo(DefaultPersonalDetailsFilename()).absoluteFilePath();
}

void TellNewFile(IProcessUserMessage &sink, const QString &fileName)
{
    if (IsDefaultFile(fileName))
        SetMainFormHint(
            QStringLiteral("Telvo has made a new patient details file, which keeps your patients' "
                           "identities on this computer: ") +
            fileName);
    else
        Report(sink, NewFileCaption, NamingTheFile(NewFileNotice, fileName), HelpNewOrMissingFile);
}

// A new user may have no documents folder yet; a folder that cannot be made shows when the file is
// written.
void MakeDefaultFolder(const QString &fileName)
{
    if (IsDefaultFile(fileName))
        QDir().mkpath(QFileInfo(fileName).absolutePath());
}

// Makes the missing default file, empty; a failure is told to the sink.
bool MakeDefaultFile(const QString &fileName, IProcessUserMessage &sink)
{
    MakeDefaultFolder(fileName);
    TPersonalDetailsFileLock lock(fileName);
    QSaveFile replacement(fileName);
    const QString failure = QStringLiteral("Could not make the patient details file");
    if (!StartSave(lock, replacement, sink, failure, CouldNotSaveCaption))
        return false;
    // Made meanwhile by another program: it stays as it is.
    if (QFileInfo::exists(fileName))
        return true;
    try {
        SavePersonalDetailsDocument(replacement, *NewPersonalDetailsDocument());
        CommitSaveFile(replacement);
    } catch (const std::exception &e) {
        Report(sink, CouldNotSaveCaption, SaveFailureText(e), HelpSaving);
        return false;
    }
    TellNewFile(sink, fileName);
    return true;
}

void WriteListDocument(TInternetPersonalDetailsList &list, QIODevice &stream)
{
    pugi::xml_document document;
    list.writeToBlankXMLRoot(document);
    SavePersonalDetailsDocument(stream, document);
}

void ReportListSaveFailure(IProcessUserMessage &sink, const std::exception &e, const QString &fileName)
{
    Report(sink, CouldNotSaveCaption,
           SaveFailureText(e, QStringLiteral("when saving \"") + fileName + QLatin1Char('"')), HelpSaving);
}

// What was written ends the stream: nothing of a longer earlier content stays behind it.
void CutOffAfterPosition(QIODevice &stream)
{
    if (qobject_cast<QSaveFile *>(&stream))
        return;
    if (auto *file = qobject_cast<QFileDevice *>(&stream)) {
        if (!file->resize(file->pos()))
            throw EInOutError(file->errorString());
    } else if (auto *buffer = qobject_cast<QBuffer *>(&stream)) {
        buffer->buffer().truncate(buffer->pos());
    }
}

// Reads the document from the open file and gives the list to read to the reader; a failure of the
// reader is reported under the caption.
template <class Read>
std::unique_ptr<TInternetPersonalDetailsList>
ReadList(pugi::xml_document &document, IProcessUserMessage &sink, const QString &caption, Read read)
{
    auto list = std::make_unique<TInternetPersonalDetailsList>();
    try {
        read(*list, document.document_element());
    } catch (const std::exception &e) {
        Report(sink, caption,
               QStringLiteral("Problem reading from the patient details file. Message returned: ") +
                   ExceptionMessage(e),
               HelpReading);
        return nullptr;
    }
    return list;
}

// Another server's or account's patient 3 is not this account's patient 3: lists name only this account's
// patients and records and the untagged ones.
std::unique_ptr<TInternetPersonalDetailsList>
OfCurrentAccount(std::unique_ptr<TInternetPersonalDetailsList> list)
{
    if (list)
        list->keepAccount(CurrentServerAccount());
    return list;
}

template <class Read>
std::unique_ptr<TInternetPersonalDetailsList> LoadList(const QString &fileName, IProcessUserMessage &sink,
                                                       Read read)
{
    const std::unique_ptr<pugi::xml_document> document = OpenPersonalDetailsFile(fileName, sink);
    return document ? read(*document, sink) : nullptr;
}

} // namespace

// Checking and asking

bool PersonalDetailsFileExists(const QString &fileName, IProcessUserMessage &sink)
{
    if (QFileInfo::exists(fileName))
        return true;
    if (IsDefaultFile(fileName))
        return MakeDefaultFile(fileName, sink);
    Report(sink, QStringLiteral("Cannot find the patient details file"),
           NamingTheFile(
               QStringLiteral("Cannot find the patient details file. If this message is a surprise "
                              "please set the \"Patient Details File\" from the options window (Edit - "
                              "Options from the main menu). Otherwise Telvo will create a new one next "
                              "time it needs to save any patient details."),
               fileName),
           HelpNewOrMissingFile);
    return false;
}

bool ConfirmCreatePersonalDetailsFile(const QString &fileName)
{
    if (QFileInfo::exists(fileName))
        return true;
    if (!IsDefaultFile(fileName) &&
        !ShowMessageAndUrl(
            QStringLiteral("Create a new patient details file?"),
            NamingTheFile(QStringLiteral("Would you like Telvo to create a new patient details file?"),
                          fileName),
            HelpPageUrl(HelpNewOrMissingFile), true))
        return false;
    // A new user may have no folder there yet (the default file lies in the documents folder); a folder
    // that cannot be made shows when the file is saved.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    return true;
}

bool CanOpenPersonalDetailsFile(const QString &fileName, IProcessUserMessage &sink)
{
    return !QFileInfo::exists(fileName) || OpenPersonalDetailsFile(fileName, sink) != nullptr;
}

bool CheckPersonalDetailsHash(const TInternetPersonalDetails &details, const QString &caption,
                              const QString &helpLink, IProcessUserMessage &sink)
{
    if (details.PatientNodeAvailable() && details.PatientHashCheck())
        return false;
    sink.processUserMessage(
        caption,
        QStringLiteral("The patient details file has been tampered with. Telvo will not open "
                       "the record for security reasons"),
        helpLink);
    return true;
}

// Opening and reading

std::unique_ptr<pugi::xml_document> OpenPersonalDetailsFile(const QString &fileName,
                                                            IProcessUserMessage &sink)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Report(sink, QStringLiteral("Cannot open patient details file"),
               QStringLiteral("Cannot open patient details file, message returned: ") + file.errorString(),
               HelpOpening);
        return nullptr;
    }
    return LoadPersonalDetailsDocument(file, fileName, sink);
}

QList<pugi::xml_node> ParsePersonalDetailsDocument(pugi::xml_document &document, const QByteArray &bytes)
{
    QByteArray text = XMLBytesAsUTF8(bytes);
    const QByteArray mark = MarkNULReferences(text);
    const pugi::xml_parse_result result = document.load_buffer(
        text.constData(), static_cast<size_t>(text.size()), XMLParseOptions, pugi::encoding_utf8);
    if (!result)
        throw EInvalidXML(QStringLiteral("%1 at offset %2")
                              .arg(QString::fromUtf8(result.description()))
                              .arg(result.offset));
    CheckXMLDepth(document);
    return LeaveOutNULMarks(document, mark);
}

std::unique_ptr<pugi::xml_document> LoadPersonalDetailsDocument(QIODevice &stream, const QString &fileName,
                                                                IProcessUserMessage &sink)
{
    auto document = std::make_unique<pugi::xml_document>();
    QList<pugi::xml_node> nulsLeftOut;
    try {
        const TBusyCursor busy;
        nulsLeftOut = ParsePersonalDetailsDocument(*document, stream.readAll());
    } catch (const std::exception &e) {
        Report(sink, QStringLiteral("Could not open the patient details"),
               QStringLiteral("Error opening patient details file: ") + fileName +
                   QStringLiteral(". Message returned: ") + ExceptionMessage(e),
               HelpReading);
        return nullptr;
    }
    if (IsPersonalDetailsDocumentRefused(*document, sink))
        return nullptr;
    ReportCharactersLeftOut(*document, nulsLeftOut, sink);
    return document;
}

bool IsPersonalDetailsDocumentCorrupted(const pugi::xml_document &document, IProcessUserMessage &sink)
{
    const bool corrupted = !DocumentVersion(document);
    if (corrupted)
        Report(
            sink, QStringLiteral("Corrupted patient details file"),
            QStringLiteral("The patient details file you are opening has been been corrupted and cannot be "
                           "opened."),
            HelpReading);
    return corrupted;
}

bool IsPersonalDetailsDocumentRefused(const pugi::xml_document &document, IProcessUserMessage &sink)
{
    if (IsPersonalDetailsDocumentCorrupted(document, sink))
        return true;
    if (*DocumentVersion(document) <= PersonalDetailsVersion)
        return false;
    Report(sink, QStringLiteral("Please upgrade Telvo"),
           QStringLiteral("The patient details file you are opening has been created with a newer version of "
                          "Telvo than this one. Please upgrade your version of Telvo. Sorry for the "
                          "inconvenience."),
           HelpReading);
    return true;
}

std::unique_ptr<TInternetPersonalDetailsList> ReadPersonalDetailsRecordList(pugi::xml_document &document,
                                                                            IProcessUserMessage &sink)
{
    return ReadList(document, sink, QStringLiteral("Could not open the patient details"),
                    [](TInternetPersonalDetailsList &list, const pugi::xml_node &root) {
                        list.readRecordsFromXMLRoot(root);
                    });
}

std::unique_ptr<TInternetPersonalDetailsList> LoadPersonalDetailsList(const QString &fileName,
                                                                      IProcessUserMessage &sink)
{
    return LoadList(fileName, sink, [](pugi::xml_document &document, IProcessUserMessage &sink) {
        return OfCurrentAccount(ReadPersonalDetailsRecordList(document, sink));
    });
}

std::unique_ptr<TInternetPersonalDetailsList> ReadPersonalDetailsPatientList(pugi::xml_document &document,
                                                                             IProcessUserMessage &sink)
{
    return ReadList(document, sink, QStringLiteral("Could not load the patient details"),
                    [](TInternetPersonalDetailsList &list, const pugi::xml_node &root) {
                        list.readPatientsFromXMLRoot(root);
                    });
}

std::unique_ptr<TInternetPersonalDetailsList> LoadPersonalDetailsPatientList(const QString &fileName,
                                                                             IProcessUserMessage &sink)
{
    return LoadList(fileName, sink, [](pugi::xml_document &document, IProcessUserMessage &sink) {
        return OfCurrentAccount(ReadPersonalDetailsPatientList(document, sink));
    });
}

bool ReadPersonalDetails(pugi::xml_document &document, TInternetPersonalDetails &details,
                         IProcessUserMessage &sink)
{
    if (details.ServerAccount.isEmpty())
        details.ServerAccount = CurrentServerAccount();
    try {
        details.readFromXMLRoot(document.document_element());
    } catch (const std::exception &e) {
        Report(sink, QStringLiteral("Could not open the patien details"),
               QStringLiteral("Problem reading from the patient details file. Message returned: ") +
                   ExceptionMessage(e),
               HelpReading);
        return false;
    }
    return true;
}

bool LoadPersonalDetails(TInternetPersonalDetails &details, const QString &fileName,
                         IProcessUserMessage &sink)
{
    const std::unique_ptr<pugi::xml_document> document = OpenPersonalDetailsFile(fileName, sink);
    return document && ReadPersonalDetails(*document, details, sink);
}

// Saving

void SavePersonalDetailsDocument(QIODevice &stream, pugi::xml_document &document)
{
    RemoveEmptyElements(document.document_element());
    StorePersonalDetailsDocumentDigest(document);
    const QByteArray bytes = XMLDocumentToBytes(document, true);
    CheckOpensAgain(bytes);
    if (stream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write the patient details. %1").arg(stream.errorString()));
}

namespace {

// The entry of the details' server patient, when the document has one.
bool ReadPatientEntry(pugi::xml_document &document, TInternetPersonalDetails &patient)
{
    try {
        patient.readPatientFromXMLRoot(document.document_element());
        return true;
    } catch (const EPersonalDetails &) {
        return false;
    }
}

} // namespace

TPersonalDetailsMerge MergeAnsweredPersonalDetails(TInternetPersonalDetails &details, int32_t enteredFor,
                                                   const QString &fileName, IProcessUserMessage &sink,
                                                   const QString &failureText, const QString &failureCaption)
{
    using enum TPersonalDetailsMerge;
    if (details.ServerAccount.isEmpty())
        details.ServerAccount = CurrentServerAccount();
    MakeDefaultFolder(fileName);
    TPersonalDetailsFileLock lock(fileName);
    QSaveFile replacement(fileName);
    if (!StartSave(lock, replacement, sink, failureText, failureCaption))
        return Failed;
    const bool existed = QFileInfo::exists(fileName);
    std::unique_ptr<pugi::xml_document> document;
    if (existed) {
        QFile old(fileName);
        if (!old.open(QIODevice::ReadOnly)) {
            Report(sink, failureCaption,
                   failureText + QStringLiteral(". Message returned: ") + old.errorString(), HelpOpening);
            return Failed;
        }
        // A refused or unreadable file is reported there and left as it was; so is one whose list of
        // records cannot be read, which the merge would leave as unreadable as it found it.
        document = LoadPersonalDetailsDocument(old, fileName, sink);
        if (!document || !ReadPersonalDetailsRecordList(*document, sink))
            return Failed;
    } else {
        document = NewPersonalDetailsDocument();
    }
    try {
        // Only a save of the patient's own record may change the identity the patient's entry holds. A new
        // patient is the one the server answers: an entry of that id naming someone else was left by another
        // server or account, and refusing it would leave the record unsaveable.
        TInternetPersonalDetails stored;
        stored.InternetPatientId = details.InternetPatientId;
        stored.ServerAccount = details.ServerAccount;
        if (enteredFor >= 0 && details.InternetPatientId != enteredFor &&
            ReadPatientEntry(*document, stored) && details.namesAnotherPatientThan(stored)) {
            Report(sink, failureCaption,
                   failureText +
                       QStringLiteral(". The Telvo Server named its patient %1, which on this computer is "
                                      "another patient (%2): that patient's details have not been replaced "
                                      "with those of %3.")
                           .arg(details.InternetPatientId)
                           .arg(stored.DescribePatient(), details.DescribePatient()),
                   HelpSaving);
            return AnotherPatientsEntry;
        }
        details.writeToXMLRoot(document->document_element());
        SavePersonalDetailsDocument(replacement, *document);
        CommitSaveFile(replacement);
    } catch (const std::exception &e) {
        Report(sink, CouldNotSaveCaption, SaveFailureText(e), HelpSaving);
        return Failed;
    }
    if (!existed)
        TellNewFile(sink, fileName);
    return Stored;
}

bool SavePersonalDetailsFile(TInternetPersonalDetails &details, const QString &fileName,
                             IProcessUserMessage &sink, const QString &failureText,
                             const QString &failureCaption)
{
    return MergeAnsweredPersonalDetails(details, details.InternetPatientId, fileName, sink, failureText,
                                        failureCaption) == TPersonalDetailsMerge::Stored;
}

bool SaveRecordPersonalDetails(const TSpirometryRecordReadOnly &record, const QString &fileName,
                               IProcessUserMessage &sink, const QString &failureText,
                               const QString &failureCaption)
{
    TInternetPersonalDetails details;
    details.readFromSpirometryRecord(record);
    return SavePersonalDetailsFile(details, fileName, sink, failureText, failureCaption);
}

bool SaveRecordPersonalDetailsToFile(const TSpirometryRecordReadOnly &record, const QString &fileName,
                                     IProcessUserMessage &sink)
{
    const QString failure = QStringLiteral("Cannot open patient details file");
    return SaveRecordPersonalDetails(record, fileName, sink, failure, failure);
}

bool SavePersonalDetailsListToFile(TInternetPersonalDetailsList &list, const QString &fileName,
                                   IProcessUserMessage &sink, const QString &failureText,
                                   const QString &failureCaption, const QString &newFileHelpLink,
                                   const QString &newFileText)
{
    TPersonalDetailsFileLock lock(fileName);
    QSaveFile replacement(fileName);
    if (!StartSave(lock, replacement, sink, failureText, failureCaption))
        return false;
    const bool existed = QFileInfo::exists(fileName);
    try {
        WriteListDocument(list, replacement);
        CommitSaveFile(replacement);
    } catch (const std::exception &e) {
        ReportListSaveFailure(sink, e, fileName);
        return false;
    }
    if (!existed)
        sink.processUserMessage(NewFileCaption, newFileText, newFileHelpLink);
    return true;
}

bool ChangePersonalDetailsFile(const QString &fileName, IProcessUserMessage &sink, const QString &failureText,
                               const QString &failureCaption,
                               const std::function<bool(pugi::xml_document &document)> &change)
{
    TPersonalDetailsFileLock lock(fileName);
    QSaveFile replacement(fileName);
    QFile old(fileName);
    QString reason;
    if (!lock.Lock(reason) || !old.open(QIODevice::ReadOnly) || !OpenReplacement(replacement, reason)) {
        Report(sink, failureCaption, failureText + (reason.isEmpty() ? old.errorString() : reason),
               HelpOpening);
        return false;
    }
    const std::unique_ptr<pugi::xml_document> document = LoadPersonalDetailsDocument(old, fileName, sink);
    if (!document || !change(*document))
        return false;
    try {
        SavePersonalDetailsDocument(replacement, *document);
        CommitSaveFile(replacement);
    } catch (const std::exception &e) {
        Report(sink, CouldNotSaveCaption, SaveFailureText(e), HelpSaving);
        return false;
    }
    return true;
}

namespace {

// Gives the document's entries of these records of the server and account the days given; answers whether
// any entry changed. An entry that cannot be read is left as it is.
bool SetRecordDays(pugi::xml_document &document, const QString &serverAccount,
                   const QList<TServerRecordDays> &days)
{
    bool changed = false;
    for (pugi::xml_node record : document.document_element().child("records").children("record")) {
        TInternetPersonalDetails entry;
        try {
            entry.readFromXML(pugi::xml_node(), record);
        } catch (const std::exception &) {
            continue;
        }
        if (!entry.ServerAccount.isEmpty() && entry.ServerAccount != serverAccount)
            continue;
        for (const TServerRecordDays &server : days) {
            if (server.InternetRecordId != entry.InternetRecordId ||
                (server.StartDate == entry.StartDate && server.EndDate == entry.EndDate))
                continue;
            entry.StartDate = server.StartDate;
            entry.EndDate = server.EndDate;
            entry.writeToXML(pugi::xml_node(), record);
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool UpdatePersonalDetailsRecordDays(const QString &fileName, const QString &serverAccount,
                                     const QList<TServerRecordDays> &days, IProcessUserMessage &sink)
{
    if (days.isEmpty() || !QFile::exists(fileName))
        return true;
    // A look without the lock first: the file is written only when the server moved some record's days. What
    // cannot be read here is told by the roads that read the file.
    TProcessUserMessagesStoreInMemory quiet(QStringLiteral("Results of reading"));
    const std::unique_ptr<pugi::xml_document> current = OpenPersonalDetailsFile(fileName, quiet);
    if (!current || !SetRecordDays(*current, serverAccount, days))
        return true;
    return ChangePersonalDetailsFile(fileName, sink, QStringLiteral("Cannot open patient details file: "),
                                     QStringLiteral("Could not save the patient details"),
                                     [&](pugi::xml_document &document) {
                                         SetRecordDays(document, serverAccount, days);
                                         return true;
                                     });
}

bool UpdatePersonalDetailsRecordDays(const QString &fileName, const QString &serverAccount,
                                     const TSpirometryRecordReadOnly &record, IProcessUserMessage &sink)
{
    TInternetPersonalDetails read;
    read.readFromSpirometryRecord(record);
    return UpdatePersonalDetailsRecordDays(fileName, serverAccount,
                                           {{read.InternetRecordId, read.StartDate, read.EndDate}}, sink);
}

bool ClaimPersonalDetailsFile(const QString &fileName, const QString &account, IProcessUserMessage &sink)
{
    if (account.isEmpty() || !QFile::exists(fileName))
        return true;
    // A look without the lock first: the file is written only the first time, and only when it has entries.
    // What cannot be read here is told by the roads that read the file.
    TProcessUserMessagesStoreInMemory quiet(QStringLiteral("Results of reading"));
    const std::unique_ptr<pugi::xml_document> current = OpenPersonalDetailsFile(fileName, quiet);
    if (!current || !ClaimPersonalDetailsEntries(current->document_element(), account))
        return true;
    return ChangePersonalDetailsFile(fileName, sink, QStringLiteral("Cannot open patient details file: "),
                                     CouldNotSaveCaption, [&](pugi::xml_document &document) {
                                         ClaimPersonalDetailsEntries(document.document_element(), account);
                                         return true;
                                     });
}

bool WritePersonalDetailsDocumentToFile(const pugi::xml_document &document, const QString &fileName,
                                        IProcessUserMessage &sink, const QString &failureText,
                                        const QString &failureCaption)
{
    TPersonalDetailsFileLock lock(fileName);
    QSaveFile replacement(fileName);
    QString reason;
    if (!lock.Lock(reason) || !OpenReplacement(replacement, reason)) {
        Report(sink, failureCaption, failureText + reason, HelpOpening);
        return false;
    }
    try {
        const QByteArray bytes = XMLDocumentToBytes(document, true);
        if (replacement.write(bytes) != bytes.size())
            throw EInOutError(replacement.errorString());
        CommitSaveFile(replacement);
    } catch (const std::exception &e) {
        Report(sink, failureCaption, failureText + ExceptionMessage(e), HelpOpening);
        return false;
    }
    return true;
}

bool WritePersonalDetailsListToStream(TInternetPersonalDetailsList &list, QIODevice &stream,
                                      const QString &fileName, IProcessUserMessage &sink, bool fileExisted,
                                      const QString &newFileHelpLink, const QString &newFileText)
{
    try {
        WriteListDocument(list, stream);
        CutOffAfterPosition(stream);
    } catch (const std::exception &e) {
        ReportListSaveFailure(sink, e, fileName);
        return false;
    }
    if (!fileExisted)
        sink.processUserMessage(NewFileCaption, newFileText, newFileHelpLink);
    return true;
}

bool WritePersonalDetailsListToStream(TInternetPersonalDetailsList &list, QIODevice &stream,
                                      const QString &fileName, IProcessUserMessage &sink, bool fileExisted)
{
    return WritePersonalDetailsListToStream(list, stream, fileName, sink, fileExisted,
                                            HelpPageUrl(HelpNewOrMissingFile), NewFileNotice);
}
