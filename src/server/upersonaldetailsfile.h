#pragma once
// Finding, opening, checking, reading and saving the patient-details file: the only place where the
// patients' identities live. None of these routines raises: each reports a failure once to the sink it
// is given (caption, text, help page) and answers false or nothing; the caller decides whether to go on.
//
// A document is refused when it has no root, no "version" under the root (or one that is not a
// number, its whole text read) or a version of 3 or more; a refused file is never written, and no save
// writes a file that opening would refuse (it stops and says so). A save holds a lock file beside
// the file from reading to writing, so that two saves never mix, and writes a whole new file beside the
// old one that replaces it only once it is complete: a crash or a full disk leaves the old file as it
// was. The file is the user's alone (mode 0600).

#include "foundation/sysutils.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class IProcessUserMessage;
class QIODevice;
class TInternetPersonalDetails;
class TInternetPersonalDetailsList;
class TSpirometryRecordReadOnly;

// How long a save waits for another program's save of the same file to finish.
inline int PersonalDetailsLockWaitMs = 5000;

// Checking and asking

// True when the file exists; otherwise tells the sink where it was looked for.
bool PersonalDetailsFileExists(const QString &fileName, IProcessUserMessage &sink);
// True when the file exists or the user agrees to its creation (through the message-and-link dialog).
bool ConfirmCreatePersonalDetailsFile(const QString &fileName);
// True when the file does not exist, or opens and is accepted.
bool CanOpenPersonalDetailsFile(const QString &fileName, IProcessUserMessage &sink);
// True, after telling the sink, when the details did not come from a patient entry of the file.
bool CheckPersonalDetailsHash(const TInternetPersonalDetails &details, const QString &caption,
                              const QString &helpLink, IProcessUserMessage &sink);

// Opening and reading

// The file's document, or nothing when it cannot be opened, parsed or accepted.
std::unique_ptr<pugi::xml_document> OpenPersonalDetailsFile(const QString &fileName,
                                                            IProcessUserMessage &sink);
// Parses the bytes of a patient-details document, in whatever encoding they are, into the document;
// raises EInvalidXML or EConvertError when they cannot be read. No check of the content. Answers the
// elements whose NUL references were left out (XMLDocumentFromBytes).
QList<pugi::xml_node> ParsePersonalDetailsDocument(pugi::xml_document &document, const QByteArray &bytes);
// The document of the stream's remaining bytes in whatever encoding they are (the file name is for the
// messages), or nothing when they cannot be parsed or the document is refused.
std::unique_ptr<pugi::xml_document> LoadPersonalDetailsDocument(QIODevice &stream, const QString &fileName,
                                                                IProcessUserMessage &sink);
// True, after telling the sink, when the document has no root or no usable "version" under it.
bool IsPersonalDetailsDocumentCorrupted(const pugi::xml_document &document, IProcessUserMessage &sink);
// True, after telling the sink, when the document is corrupted or newer than this program.
bool IsPersonalDetailsDocumentRefused(const pugi::xml_document &document, IProcessUserMessage &sink);

// The records of the document, each named by its patient of the record's account; nothing on failure. The
// document forms read every entry; the file forms, which the lists shown use, only those of the current
// account and the untagged ones.
std::unique_ptr<TInternetPersonalDetailsList> ReadPersonalDetailsRecordList(pugi::xml_document &document,
                                                                            IProcessUserMessage &sink);
std::unique_ptr<TInternetPersonalDetailsList> LoadPersonalDetailsList(const QString &fileName,
                                                                      IProcessUserMessage &sink);
// The patients of the document; nothing on failure.
std::unique_ptr<TInternetPersonalDetailsList> ReadPersonalDetailsPatientList(pugi::xml_document &document,
                                                                             IProcessUserMessage &sink);
std::unique_ptr<TInternetPersonalDetailsList> LoadPersonalDetailsPatientList(const QString &fileName,
                                                                             IProcessUserMessage &sink);
// Reads the record entry of the details' InternetRecordId and then its patient's entry, both of the
// details' account (the current one when the details name none) or untagged.
bool ReadPersonalDetails(pugi::xml_document &document, TInternetPersonalDetails &details,
                         IProcessUserMessage &sink);
bool LoadPersonalDetails(TInternetPersonalDetails &details, const QString &fileName,
                         IProcessUserMessage &sink);

// Saving

// Removes the empty elements, stores the document digest and writes the document (UTF-8) to the
// stream from its position. Raises when writing fails.
void SavePersonalDetailsDocument(QIODevice &stream, pugi::xml_document &document);
// Merges the details' entries into the file, creating it (and telling the user where) when missing.
bool SavePersonalDetailsFile(TInternetPersonalDetails &details, const QString &fileName,
                             IProcessUserMessage &sink, const QString &failureText,
                             const QString &failureCaption);
// How a merge of details that the server answered went.
enum class TPersonalDetailsMerge
{
    Stored,
    // Told, and the file left as it was: the patient entry the answer names holds another patient.
    AnotherPatientsEntry,
    // Told, and the file left as it was.
    Failed,
};
// The same for details whose identity was entered for the server patient enteredFor (-1: a new patient)
// and that now carry the server's answer. Where the server named another patient than an existing one they
// were entered for, and that patient's entry names another patient than the details do, nothing is
// written: one patient's entry never takes another's identity. A new patient is the one the server names.
TPersonalDetailsMerge MergeAnsweredPersonalDetails(TInternetPersonalDetails &details, int32_t enteredFor,
                                                   const QString &fileName, IProcessUserMessage &sink,
                                                   const QString &failureText, const QString &failureCaption);
// The same with the details taken from the record.
bool SaveRecordPersonalDetails(const TSpirometryRecordReadOnly &record, const QString &fileName,
                               IProcessUserMessage &sink, const QString &failureText,
                               const QString &failureCaption);
bool SaveRecordPersonalDetailsToFile(const TSpirometryRecordReadOnly &record, const QString &fileName,
                                     IProcessUserMessage &sink);
// Writes the list as the file's whole new document, replacing what the file held.
bool SavePersonalDetailsListToFile(TInternetPersonalDetailsList &list, const QString &fileName,
                                   IProcessUserMessage &sink, const QString &failureText,
                                   const QString &failureCaption, const QString &newFileHelpLink,
                                   const QString &newFileText);
// Reads the existing file's document under the save lock and lets the change alter it (false: the file
// stays as it was, and the change has told the sink why), then writes the document as the file's whole new
// content. A file that cannot be opened is reported as the failure text followed by the system's message;
// a refused document as the loaders report it.
bool ChangePersonalDetailsFile(const QString &fileName, IProcessUserMessage &sink, const QString &failureText,
                               const QString &failureCaption,
                               const std::function<bool(pugi::xml_document &document)> &change);
// A record's first and last day as the server holds them now.
struct TServerRecordDays
{
    int32_t InternetRecordId = -1;
    TDateTime StartDate = 0;
    TDateTime EndDate = 0;
};
// Gives the file's entries of these records of the server and account given (TInternetPersonalDetails::
// ServerAccount) the server's days, and nothing else of them, so that the lists of this computer follow
// saves made elsewhere; another server's or account's record of the same id keeps its own. A missing or
// unreadable file, or one whose entries already hold these days, is left alone and unwritten. False, after
// telling the sink, when the file could not be written.
bool UpdatePersonalDetailsRecordDays(const QString &fileName, const QString &serverAccount,
                                     const QList<TServerRecordDays> &days, IProcessUserMessage &sink);
// The same with the days of a record just read from the server.
bool UpdatePersonalDetailsRecordDays(const QString &fileName, const QString &serverAccount,
                                     const TSpirometryRecordReadOnly &record, IProcessUserMessage &sink);
// At a log-on: a file whose entries are all untagged becomes the account's (ClaimPersonalDetailsEntries). A
// missing or unreadable file, or one with tagged entries, is left alone. False, after telling the sink, when
// the file could not be written.
bool ClaimPersonalDetailsFile(const QString &fileName, const QString &account, IProcessUserMessage &sink);
// Writes the document as it is, its digests untouched, as the whole new content of the file (a restored
// backup). A file that cannot be made is reported as the failure text followed by the system's message.
bool WritePersonalDetailsDocumentToFile(const pugi::xml_document &document, const QString &fileName,
                                        IProcessUserMessage &sink, const QString &failureText,
                                        const QString &failureCaption);
// Writes the list as a whole new document into the stream from its position and cuts the stream off
// after it; when the file did not exist before, tells the user it was created. The file name is the
// stream's, for the messages.
bool WritePersonalDetailsListToStream(TInternetPersonalDetailsList &list, QIODevice &stream,
                                      const QString &fileName, IProcessUserMessage &sink, bool fileExisted,
                                      const QString &newFileHelpLink, const QString &newFileText);
bool WritePersonalDetailsListToStream(TInternetPersonalDetailsList &list, QIODevice &stream,
                                      const QString &fileName, IProcessUserMessage &sink, bool fileExisted);
