/*
 * Saves one record's anonymous text to the record server from a thread of its own and reports the
 * outcome as one line of text. run calls SaveRecord and turns a std::exception into a line as
 * well, so success, refusal and error all leave by the same signal. The constructor puts what the
 * thread needs into const members before it starts.
 */
#include "selfcheck/ui/utestloadtestthread.h"

#include "foundation/dates.h"
#include "protocol/rochannel.h"
#include "protocol/romessage.h"
#include "protocol/telvo_intf.h"

#include <QElapsedTimer>

#include <memory>

TInternetDatabaseLoadTestThread::TInternetDatabaseLoadTestThread(QByteArray record, QString description,
                                                                 QString url, QUuid clientid, QObject *parent)
    : QThread(parent), frecord(std::move(record)), FDescription(std::move(description)), url(std::move(url)),
      clientid(clientid)
{
}

void TInternetDatabaseLoadTestThread::run()
{
    QString line;
    // An exception that left run would end the whole program, not just this thread.
    try {
        line = SaveRecord();
    } catch (const std::exception &e) {
        line = QStringLiteral("Unknown Error while saving ") + FDescription + QStringLiteral(": ") +
               ExceptionMessage(e);
    }
    emit ResultLine(line);
}

QString TInternetDatabaseLoadTestThread::SaveRecord()
{
    // Made, used and freed on this thread: nothing is shared with the main thread's channels.
    auto channel = std::make_shared<TROHTTPChannel>();
    channel->setTargetURL(url);
    auto message = std::make_shared<TROBinMessage>();
    message->setClientID(clientid);
    Tservicetelvo_Proxy service(message, channel);
    std::unique_ptr<ttelvosays> says;
    int32_t recordid = -1;
    int32_t patientid = -1;
    QElapsedTimer timer;
    timer.start();
    const bool saved = service.saveserialspirometryrecord(Binary(frecord), says, recordid, patientid);
    // A TDateTime counts in days, so the milliseconds are divided by those of a day: 43,200,000 ms
    // would give 0.5. The cast comes first to keep the fraction.
    const TDateTime elapsed = static_cast<TDateTime>(timer.elapsed()) / MSecsPerDay;
    // A refusal may come without an answer object; the line then ends after the colon.
    if (!saved)
        return QStringLiteral("Server refused saving ") + FDescription + QStringLiteral(": ") +
               (says ? says->text : QString());
    return QStringLiteral("Saved in ") +
           DurationToWords(elapsed, false, false, false, false, true, true, true) + QStringLiteral(" - ") +
           FDescription;
}
