#include "server/ui/usaverecordtodatabases.h"

#include "foundation/uoptions.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"
#include "server/ui/ufnewinternetrecord.h"
#include "server/ui/ufsaveall.h"
#include "server/ui/ulocalbackupupload.h"
#include "server/utelvoservermessages_records.h"
#include "server/utelvoserverservicelocator.h"
#include "shell/serverroads.h"

#include <QApplication>

namespace {

// Passes the stored messages on, those of one caption in a row as one message with the first link: a
// save that failed and the backup it left are told in one box, not in two in a row.
void PassOnJoined(const TProcessUserMessagesStoreInMemory &store, IProcessUserMessage &sink)
{
    const QList<TStoreUserMessage> &messages = store.UserMessages();
    for (qsizetype i = 0; i < messages.size();) {
        const QString caption = messages[i].Caption();
        QStringList texts;
        QString link;
        for (; i < messages.size() && messages[i].Caption() == caption; ++i) {
            if (!messages[i].MessageText().isEmpty())
                texts << messages[i].MessageText();
            if (link.isEmpty())
                link = messages[i].Url();
        }
        sink.processUserMessage(caption, texts.join(QStringLiteral("\r\n\r\n")), link);
    }
}

} // namespace

void TTelvoServerSaveRoad::SaveAll(TFileController &controller)
{
    if (LocalMode())
        TLocalSaveRoad::SaveAll(controller);
    else
        ShowSaveAll(controller);
}

bool TTelvoServerSaveRoad::SaveRecordToRecordServer(TSpirometryRecordContainer &record,
                                                    IProcessUserMessage &sink, bool isNew)
{
    // Without a server address there is no server to save to.
    if (LocalMode())
        return TLocalSaveRoad::SaveRecordToRecordServer(record, sink, isNew);
    // A new record that went out once keeps what the wizard gave it, and goes again as it went.
    if (record.InternetPatientID() == -1 && record.Locked()->Demographic()->NewRecordKey().isEmpty()) {
        TDateTime startDate = 0;
        if (ShowNewInternetRecord(record, isNew, startDate, FOpenRecords) != QDialog::Accepted) {
            SaveCancelled = true;
            return false;
        }
        if (isNew)
            FNewRecordStartDate = startDate;
    }
    // A later save on the server, by someone else or kept over this record's backup, is not replaced
    // without a word.
    if (!MaySaveOverServerCopy(record, sink, QApplication::activeModalWidget())) {
        SaveCancelled = true;
        return false;
    }
    for (;;) {
        TProcessUserMessagesStoreInMemory messages(QStringLiteral("Results of saving"));
        const auto call = std::make_shared<TCallSaveSpirometryRecordWithLocalBackup>(
            record, FOptions.InternetPersonalDetailsFilename());
        TTelvoServerAsyncCall runner(messages, TTelvoServerServiceLocator::MessageFormat(),
                                     TTelvoServerServiceLocator::MessageChannel(), call,
                                     std::make_shared<TServiceTelvoProxy>());
        // Over the window that holds the user: a batch or a dialog, else the main window.
        runner.callMessage(QApplication::activeModalWidget());
        if (!call->RefusedForLaterSave()) {
            PassOnJoined(messages, sink);
            return runner.WasCallSuccessfull();
        }
        // The server holds someone else's later save and stored nothing: the user decides.
        if (!MaySendAgainOverLaterServerSave(record, sink, QApplication::activeModalWidget())) {
            SaveCancelled = true;
            return false;
        }
    }
}
