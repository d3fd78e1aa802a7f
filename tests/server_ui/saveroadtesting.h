#pragma once
// What the tests of the server's save road share: the stand-in with an account, the user logged on, a
// patient-details file in the test's folder named by the registered options, the server road registered,
// records put on the server the way an earlier save leaves them, and a look at what reached the server.

#include "foundation/sysutils.h"
#include "foundation/uoptions.h"
#include "record/uobjects_record.h"
#include "server/ui/usaverecordtodatabases.h"
#include "server/ui/utelvoserverroads.h"
#include "server/utelvoservermessages.h"
#include "server/utelvoservermessages_records.h"
#include "server/utelvoserverservicelocator.h"
#include "serveruitesting.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

class TSaveRoadTest : public TServerWindowTest
{
protected:
    inline static const QString SaveOperation = QStringLiteral("SaveSerialSpirometryRecordUnEncrypted");

    void SetUp() override
    {
        TServerWindowTest::SetUp();
        if (HasFatalFailure()) // the stand-in did not start
            return;
        ASSERT_TRUE(Server.AddUser(QStringLiteral("clinic@telvo.invalid"), QStringLiteral("Clinic 1")));
        Options->setInternetPersonalDetailsFilename(DetailsFile());
        ProgramOptionsPoint.Plug(Options.get());
        MessageAndUrlDialogPoint.Plug(&MessageAndUrl);
        Road = std::make_unique<TTelvoServerSaveRoad>(*Options, &Controller);
        SaveRoadPoint.Plug(Road.get());
        // Without the server's roads the process is in local mode and saves go the local way.
        Roads = std::make_unique<TTelvoServerRoads>(*Options, Controller, *Road);
        TelvoServerRoadsPoint.Plug(Roads.get());
        LogOn();
    }
    void TearDown() override
    {
        TelvoServerRoadsPoint.Plug(nullptr);
        Roads.reset();
        SaveRoadPoint.Plug(nullptr);
        Road.reset();
        MessageAndUrlDialogPoint.Plug(nullptr);
        ProgramOptionsPoint.Plug(nullptr);
        TServerWindowTest::TearDown();
    }

    void LogOn()
    {
        TServerWindowTest::LogOn(QStringLiteral("clinic@telvo.invalid"), QStringLiteral("Clinic 1"));
    }

    QString DetailsFile() const { return ConfigFolder() + QStringLiteral("/telvopatientdetails.tpd"); }
    QByteArray Details() const
    {
        QFile file(DetailsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A record of the patient on the server, unchanged, as its first save leaves it; the server makes
    // the patient too.
    std::unique_ptr<TSpirometryRecordContainer> OnServer(TRecordBuilder &builder)
    {
        auto record = builder.Build();
        record->Editable()->Demographic()->setInInternetDatabase(true);
        TRecordingSink sink;
        TTelvoServerAsyncCall runner(sink, TTelvoServerServiceLocator::MessageFormat(),
                                     TTelvoServerServiceLocator::MessageChannel(),
                                     std::make_shared<TCallSaveSpirometryRecord>(*record, DetailsFile()),
                                     std::make_shared<TServiceTelvoProxy>());
        runner.callMessage(nullptr);
        EXPECT_TRUE(runner.WasCallSuccessfull()) << sink.Messages.join(QLatin1Char('|')).toStdString();
        return record;
    }

    // The record texts of the saves that reached the server since the request count given, as sent
    // (body) and decoded (txf).
    QStringList SavesSince(qsizetype first) const
    {
        QStringList texts;
        const QList<QJsonObject> requests = Server.Requests();
        for (qsizetype i = first; i < requests.size(); ++i) {
            if (requests[i][QStringLiteral("operation")].toString() != SaveOperation)
                continue;
            texts << QString::fromUtf8(QByteArray::fromBase64(requests[i]["body"].toString().toLatin1())) +
                         QString::fromUtf8(QByteArray::fromBase64(
                             requests[i]["parameters"].toObject()["txf"].toString().toLatin1()));
        }
        return texts;
    }

    // Fails the test where a save carried an identifying value or an element that identifies, or the
    // workplace other than as its digest.
    static void ExpectAnonymous(const QStringList &saves, const QStringList &identity)
    {
        static const QRegularExpression digest(QStringLiteral("<workplace>[0-9A-F]{32}</workplace>"));
        for (const QString &save : saves) {
            for (const QString &value : identity)
                EXPECT_FALSE(save.contains(value, Qt::CaseInsensitive)) << value.toStdString();
            for (const char *element :
                 {"<firstname", "<familyname", "<middlenames", "<patientid", "<dob", "<height"})
                EXPECT_FALSE(save.contains(QLatin1String(element))) << element;
            if (save.contains(QLatin1String("<workplace"))) {
                EXPECT_TRUE(digest.match(save).hasMatch()) << "the workplace travels as its digest";
            }
        }
    }

    TMessageAndUrlDialog MessageAndUrl;
    TPatients Patients;
    TFileController Controller{Patients};
    std::unique_ptr<TTelvoServerSaveRoad> Road;
    std::unique_ptr<TTelvoServerRoads> Roads;
};
