#include "server/utelvoservermessages_records.h"

#include "foundation/brackets.h"
#include "foundation/fileio.h"
#include "foundation/helppages.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "protocol/rochannel.h"
#include "protocol/roexceptions.h"
#include "record/uobjects_record.h"
#include "record/xmlvalues.h"
#include "server/ulocalbackups.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "server/utelvoservermessages_telvo.h"
#include "server/utelvoserverservicelocator.h"

#include <QBuffer>
#include <QFile>

#include <pugixml.hpp>

const QString LaterServerSaveFault = QStringLiteral("ELaterServerSave");

const QString IdentifyingCommentsMessage = QStringLiteral(
    "The comments and / or opinions contain details that could be used to identify the patient (the "
    "patient's name or ID). The Telvo database is anonymous. Please remove these details and save again.");

namespace {

constexpr int IdentifyingCommentsHelpPage = 4456;
constexpr int LocalBackupHelpPage = 4678;

const QString BackupKeptCaption = QStringLiteral("Local backup kept");
const QString BackupKeptMessage = QStringLiteral(
    "The record has been saved to the Telvo Server. A backup of it on this computer holds changes that are "
    "not in what was saved, so the backup has been kept: it is offered for saving the next time you log on "
    "to the Telvo Server.");
const QString NoBackupOverOtherChangesMessage = QStringLiteral(
    "No backup of the record was made on this computer, because the backup there already holds other "
    "changes to this record that are not on the Telvo Server. Keep the record open and save it again when "
    "the Telvo Server can be reached.");

// Reads the record in the answer into the record; a text that is not XML raises.
void ReadRecordAnswer(const Binary &answer, TSpirometryRecord &record, IProcessUserMessage &sink,
                      bool forceEditable)
{
    QByteArray bytes = answer.value_or(QByteArray());
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    record.ReadFromTXFStream(stream, sink, forceEditable);
}

} // namespace

// The digest goes into the document, not into the record, which therefore is neither changed nor told of
// anything.
QByteArray AnonymousRecordText(const TSpirometryRecordContainer &record, TDateTime serverSave)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("serialspirometryrecords");
    record.Saveable()->AddNodesWithNewRecordKey(root);
    TSpirometryRecordReadOnly::RemoveIdentifiableNodes(document);
    RemoveEmptyElements(root);
    const pugi::xml_node demographic =
        NodeByName(NodeByName(root, QStringLiteral("serialspirometryrecord")), QStringLiteral("demographic"));
    const QString digest = WorkplaceDigest(record.Locked()->Demographic()->Workplace());
    // An empty workplace is written as no element at all; its digest travels all the same.
    if (pugi::xml_node workplace = NodeByName(demographic, QStringLiteral("workplace")))
        workplace.text().set(digest.toUtf8().constData());
    else
        WriteString(demographic, "workplace", digest);
    if (serverSave > 0)
        WriteServerSave(root, serverSave);
    // A record on the server says which save it is based on: the server compares it with the save it
    // holds. A new record sent with its key names its own earlier attempts, any of which its key may have
    // stored; at its first there are none, and nothing else of the key can be on the server.
    const bool keyed = !record.Locked()->Demographic()->NewRecordKey().isEmpty();
    if (serverSave > 0 &&
        (record.InternetRecordID() >= 0 || (keyed && !record.Locked()->TriedServerSaves().isEmpty())))
        WriteSaveBase(demographic, *record.Locked());
    return XMLDocumentToBytes(document, false);
}

void WriteSaveBase(pugi::xml_node demographic, const TSpirometryRecordReadOnly &record)
{
    // Written also when empty: an empty base is a copy that holds no save time.
    pugi::xml_node base = demographic.append_child("savebase");
    if (record.ServerSave() > 0)
        WriteDateTime(base, "savedtoserver", record.ServerSave());
    for (const TDateTime tried : record.TriedServerSaves())
        WriteDateTime(base, "triedsavetoserver", tried);
}

QString CurrentServerAccount()
{
    const ttelvologininfo *info = LoginInfo();
    const auto *channel =
        dynamic_cast<const TROHTTPChannel *>(TTelvoServerServiceLocator::MessageChannel().get());
    return info && channel ? info->userid + QLatin1Char('@') + channel->TargetURL() : QString();
}

bool ServerComparesSaves()
{
    const ttelvologininfo *info = LoginInfo();
    return info &&
           info->roles.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String("comparessaves"));
}

// TCallOpenSpirometryRecord

TCallOpenSpirometryRecord::TCallOpenSpirometryRecord(TInternetPersonalDetails &RecordToOpen,
                                                     TSpirometryRecordContainer &SpirometryRecord)
    : FSpirometryRecord(SpirometryRecord), FRecordToOpen(RecordToOpen)
{
}

bool TCallOpenSpirometryRecord::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    TelvoService(proxy).Invoke_getspirometryrecord(FRecordToOpen.InternetRecordId);
    return true;
}

bool TCallOpenSpirometryRecord::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_getspirometryrecord(FSpirometryRecordStream, FUserMessage);
}

bool TCallOpenSpirometryRecord::processRequest(IProcessUserMessage &UserMessageProcessor)
{
    // The editable view is taken before reading: a record stored read only, or made read only by its
    // entry, is still completed.
    TSpirometryRecord &record = *FSpirometryRecord.Editable();
    ReadRecordAnswer(FSpirometryRecordStream, record, UserMessageProcessor, false);
    // A backup written from this copy starts from its save, and so does the record's next save.
    const TDateTime serverSave = ServerSaveOfRecordText(FSpirometryRecordStream.value_or(QByteArray()));
    NoteServerSave(FRecordToOpen.InternetRecordId, serverSave);
    record.setServerSave(serverSave);
    FRecordToOpen.writeToSpirometryRecord(record);
    TDemographic &header = *record.Demographic();
    header.setInInternetDatabase(true);
    header.setInternetRecordID(FRecordToOpen.InternetRecordId);
    record.setModified(false);
    // The server's copy does not hold the changes that wait in a backup of it.
    if (QFile::exists(LocalRecordBackupFileName(FRecordToOpen.InternetRecordId)))
        record.setLocalBackup(TLocalBackupState::HoldsOtherChanges);
    return true;
}

void TCallOpenSpirometryRecord::freeRequestVariables()
{
    TTelvoServerProcessMessage::freeRequestVariables();
    FSpirometryRecordStream.reset();
}

// TCallOpenPatientsLatestSpirometryRecord

TCallOpenPatientsLatestSpirometryRecord::TCallOpenPatientsLatestSpirometryRecord(
    int32_t InternetPatientId, TSpirometryRecordContainer &SpirometryRecord)
    : FSpirometryRecord(SpirometryRecord), FInternetPatientId(InternetPatientId)
{
}

bool TCallOpenPatientsLatestSpirometryRecord::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    TelvoService(proxy).Invoke_getpatientslastspirometryrecord(FInternetPatientId);
    return true;
}

bool TCallOpenPatientsLatestSpirometryRecord::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_getpatientslastspirometryrecord(FSpirometryRecordStream,
                                                                        FUserMessage);
}

bool TCallOpenPatientsLatestSpirometryRecord::processRequest(IProcessUserMessage &UserMessageProcessor)
{
    ReadRecordAnswer(FSpirometryRecordStream, *FSpirometryRecord.Editable(), UserMessageProcessor, true);
    return true;
}

void TCallOpenPatientsLatestSpirometryRecord::freeRequestVariables()
{
    TTelvoServerProcessMessage::freeRequestVariables();
    FSpirometryRecordStream.reset();
}

// TCallSaveSpirometryRecord

TCallSaveSpirometryRecord::TCallSaveSpirometryRecord(TSpirometryRecordContainer &SpirometryRecord,
                                                     const QString &PersonalDetailsFile)
    : FSpirometryRecord(SpirometryRecord), FPersonalDetailsFile(PersonalDetailsFile)
{
}

bool TCallSaveSpirometryRecord::invokeRequest(IProcessUserMessage &UserMessageProcessor,
                                              IROAsyncInterface &proxy)
{
    if (!FSpirometryRecord.Locked()->checkForPersonalDetails()) {
        UserMessageProcessor.processUserMessage(failureCaption(), IdentifyingCommentsMessage,
                                                HelpPageUrl(IdentifyingCommentsHelpPage));
        return false;
    }
    // A new record goes with a key of its own, kept in it until the server gives it an id: sent again, its
    // first answer lost, it is the same new record.
    if (FSpirometryRecord.InternetRecordID() < 0 &&
        FSpirometryRecord.Locked()->Demographic()->NewRecordKey().isEmpty())
        FSpirometryRecord.Editable()->Demographic()->setNewRecordKey(MakeNewRecordKey());
    FServerSave = NewServerSaveTime();
    FRefusedForLaterSave = false;
    FRefusedAsTooLarge = false;
    Binary text = AnonymousRecordText(FSpirometryRecord, FServerSave);
    // Once it is on its way the server may hold it, whatever becomes of its answer.
    FSpirometryRecord.EditableIgnoringReadOnly()->addTriedServerSave(FServerSave);
    FMayBeStored = true;
    TelvoService(proxy).Invoke_SaveSerialSpirometryRecordUnEncrypted(text);
    return true;
}

bool TCallSaveSpirometryRecord::retrieveRequest(IROAsyncInterface &proxy)
{
    // What the server said it did not store, or what never reached it, is no attempt it may hold.
    const auto notStored = [this] {
        FMayBeStored = false;
        FSpirometryRecord.EditableIgnoringReadOnly()->removeTriedServerSave(FServerSave);
    };
    try {
        const bool saved = TelvoService(proxy).Retrieve_SaveSerialSpirometryRecordUnEncrypted(
            FUserMessage, FReturnedInternetRecordId, FReturnedInternetPatientId);
        if (!saved)
            notStored();
        return saved;
    } catch (const ERORequestTooLarge &) {
        notStored();
        FRefusedAsTooLarge = true;
        throw;
    } catch (const EROServerException &e) {
        if (e.ErrorClass() != LaterServerSaveFault)
            throw;
        notStored();
        // Nothing was stored: said in the server's words to a caller that does not ask the user. A new
        // record sent with its key learns which record the key made.
        FRefusedForLaterSave = true;
        const TROValue *recordId = e.Details().Find(QStringLiteral("internetrecordid"));
        const TROValue *patientId = e.Details().Find(QStringLiteral("internetpatientid"));
        FReturnedInternetRecordId = recordId ? recordId->AsInteger() : -1;
        FReturnedInternetPatientId = patientId ? patientId->AsInteger() : -1;
        FUserMessage = std::make_unique<ttelvosays>();
        FUserMessage->text = e.Message();
        return false;
    } catch (const EROServerUnreachable &) {
        notStored();
        throw;
    } catch (const EROReadError &e) {
        // An answer read as a message but without the save's values: the server took the save, and may
        // well have stored it.
        throw EROTransportError(FailureAfterRequestWentOut(
            QStringLiteral("The Telvo Server's answer could not be read: ") + e.Message()));
    } catch (const EROSessionNotFound &) {
        notStored();
        throw;
    }
}

TPersonalDetailsMerge TCallSaveSpirometryRecord::TakeServerIds(int32_t recordId, int32_t patientId,
                                                               TIdsOf save,
                                                               IProcessUserMessage &UserMessageProcessor)
{
    // The identity in the record is that of the patient it was sent as, which a server may not have kept
    // (a new record's key naming the patient of its first save): it goes to the answer's patient only when
    // no other patient's identity is there. Until then the record stays as it was, changed.
    TInternetPersonalDetails answered;
    answered.readFromSpirometryRecord(*FSpirometryRecord.Locked());
    answered.InternetRecordId = recordId;
    answered.InternetPatientId = patientId;
    answered.ServerAccount = CurrentServerAccount();
    // The days of a record that was not stored are the server's, which this file may know.
    if (save == TIdsOf::LaterSave) {
        TProcessUserMessagesStoreInMemory quiet(QStringLiteral("Results of reading"));
        const std::unique_ptr<TInternetPersonalDetailsList> known =
            QFile::exists(FPersonalDetailsFile) ? LoadPersonalDetailsList(FPersonalDetailsFile, quiet)
                                                : nullptr;
        if (const int index = known ? known->indexOfInternetRecordId(recordId) : -1; index >= 0) {
            answered.StartDate = known->getByIndex(index)->StartDate;
            answered.EndDate = known->getByIndex(index)->EndDate;
        }
    }
    const TPersonalDetailsMerge merged = MergeAnsweredPersonalDetails(
        answered, FSpirometryRecord.InternetPatientID(), FPersonalDetailsFile, UserMessageProcessor,
        save == TIdsOf::StoredSave
            ? QStringLiteral("The anonymous parts of the record have been saved to the Telvo Server "
                             "successfully but the patient details could not be saved")
            : QStringLiteral("The Telvo Server holds a later save of this new record, and its patient "
                             "details could not be saved"),
        QStringLiteral("Cannot save record"));
    if (merged == TPersonalDetailsMerge::AnotherPatientsEntry)
        return merged;
    // The record's clients hear of the new identifiers once.
    TSpirometryRecord &record = *FSpirometryRecord.Editable();
    const TUpdateBracket<TSpirometryRecord> updates(record);
    TDemographic &header = *record.Demographic();
    header.setInternetRecordID(recordId);
    header.setInternetPatientID(patientId);
    header.setInInternetDatabase(true);
    header.setNewRecordKey(QString());
    return merged;
}

bool TCallSaveSpirometryRecord::processRequest(IProcessUserMessage &UserMessageProcessor)
{
    // The backup of a record that was new goes by its key, which the record no longer needs.
    const QString newRecordBackup = FSpirometryRecord.InternetRecordID() < 0
                                        ? LocalBackupFileNameOf(*FSpirometryRecord.Locked())
                                        : QString();
    const TPersonalDetailsMerge merged = TakeServerIds(FReturnedInternetRecordId, FReturnedInternetPatientId,
                                                       TIdsOf::StoredSave, UserMessageProcessor);
    if (merged == TPersonalDetailsMerge::AnotherPatientsEntry)
        return false;
    TSpirometryRecord &record = *FSpirometryRecord.Editable();
    NoteServerSave(FReturnedInternetRecordId, FServerSave);
    // The saves tried before are behind this one.
    record.setServerSave(FServerSave);
    if (merged != TPersonalDetailsMerge::Stored)
        return false;
    record.setModified(false);
    // What it held is on the server now: uploaded later, it would replace this save.
    if (!newRecordBackup.isEmpty() && QFile::exists(newRecordBackup))
        DeleteFileForced(newRecordBackup);
    if (!SettleLocalRecordBackup(FSpirometryRecord))
        UserMessageProcessor.processUserMessage(BackupKeptCaption, BackupKeptMessage,
                                                HelpPageUrl(LocalBackupHelpPage));
    return true;
}

void TCallSaveSpirometryRecord::processFailedRequest(IProcessUserMessage &UserMessageProcessor)
{
    if (!FRefusedForLaterSave || FSpirometryRecord.InternetRecordID() >= 0)
        return;
    // Asked about like any record's later save once it knows its ids; without them, a failed save.
    FRefusedForLaterSave =
        FReturnedInternetRecordId >= 0 && FReturnedInternetPatientId >= 0 &&
        TakeServerIds(FReturnedInternetRecordId, FReturnedInternetPatientId, TIdsOf::LaterSave,
                      UserMessageProcessor) != TPersonalDetailsMerge::AnotherPatientsEntry;
}

// TCallReadServerSave

bool TCallReadServerSave::invokeRequest(IProcessUserMessage &, IROAsyncInterface &proxy)
{
    TelvoService(proxy).Invoke_getspirometryrecord(FInternetRecordId);
    return true;
}

bool TCallReadServerSave::retrieveRequest(IROAsyncInterface &proxy)
{
    return TelvoService(proxy).Retrieve_getspirometryrecord(FSpirometryRecordStream, FUserMessage);
}

bool TCallReadServerSave::processRequest(IProcessUserMessage &)
{
    FServerSave = ServerSaveOfRecordText(FSpirometryRecordStream.value_or(QByteArray()));
    return true;
}

void TCallReadServerSave::freeRequestVariables()
{
    TTelvoServerProcessMessage::freeRequestVariables();
    FSpirometryRecordStream.reset();
}

// TCallSaveSpirometryRecordWithLocalBackup

void TCallSaveSpirometryRecordWithLocalBackup::processFailedRequest(IProcessUserMessage &UserMessageProcessor)
{
    const QString keyedBackup = FSpirometryRecord.InternetRecordID() < 0
                                    ? LocalBackupFileNameOf(*FSpirometryRecord.Locked())
                                    : QString();
    TCallSaveSpirometryRecord::processFailedRequest(UserMessageProcessor);
    // The server stored nothing and holds another's save: the caller asks the user, the record stays as it
    // is. A new record that took its ids takes the backup it wrote along, under them.
    if (RefusedForLaterSave()) {
        if (!keyedBackup.isEmpty())
            MoveBackupToIds(keyedBackup);
        return;
    }
    // A new record that was not sent has no key: nothing of it can be on the server.
    const bool isNew = FSpirometryRecord.InternetRecordID() < 0;
    if (isNew && LocalBackupFileNameOf(*FSpirometryRecord.Locked()).isEmpty())
        return;
    QString message = NoBackupOverOtherChangesMessage;
    // One backup per record: another's changes are never written over.
    const bool backedUp =
        FSpirometryRecord.Locked()->LocalBackup() != TLocalBackupState::HoldsOtherChanges &&
        SaveLocalRecordBackup(*FSpirometryRecord.Saveable(), message,
                              RefusedAsTooLarge() ? TSaveFailure::TooLarge : TSaveFailure::Other);
    UserMessageProcessor.processUserMessage(failureCaption(), message, HelpPageUrl(LocalBackupHelpPage));
    // A new record's details are stored under the identifiers that its next save brings; until then it
    // stays changed, so that closing it asks to save it again.
    const bool stored = !isNew && SaveRecordPersonalDetailsToFile(*FSpirometryRecord.Locked(),
                                                                  FPersonalDetailsFile, UserMessageProcessor);
    // Its changes are safe only once they are in the backup: without it the record stays changed, so
    // that closing it asks to save it again.
    FSpirometryRecord.Editable()->setModified(!(backedUp && stored));
    if (backedUp)
        FSpirometryRecord.Editable()->setLocalBackup(TLocalBackupState::HoldsThisRecord);
}

void TCallSaveSpirometryRecordWithLocalBackup::MoveBackupToIds(const QString &keyedBackup)
{
    if (FSpirometryRecord.InternetRecordID() < 0 ||
        FSpirometryRecord.Locked()->LocalBackup() != TLocalBackupState::HoldsThisRecord ||
        !QFile::exists(keyedBackup) || QFile::exists(LocalBackupFileNameOf(*FSpirometryRecord.Locked())))
        return;
    // The record holds what the backup held and what was typed since.
    QString message;
    if (SaveLocalRecordBackup(*FSpirometryRecord.Saveable(), message))
        DeleteFileForced(keyedBackup);
}
