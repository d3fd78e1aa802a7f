/*
 * Runs import, export, export of open records and removal in one test, all through their real
 * dialogs, and then looks at the server's request log. The steps share the patient-details file
 * named in the options: the import writes to it and the later steps use what it then holds, so
 * their order matters. Each dialog is driven by a handler registered before the call that shows
 * it. The request count taken at the start is the baseline for the final check.
 */
#include "foundation/dates.h"
#include "foundation/ui/wizardstep.h"
#include "openrecordstesting.h"
#include "record/uobjects_record.h"
#include "server/ui/ufdeleteinternetpatientsandrecords.h"
#include "server/ui/ufexportpatientdetails.h"
#include "server/ui/ufimportpatientdetails.h"
#include "server/ui/ufrinternetpatientlist.h"
#include "server/ui/ufrinternetrecordlist.h"
#include "server/upersonaldetailsfile.h"
#include "server/upersonaldetailsobjects.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support/recordingsink.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Reaches only the rows present at the time of the call, so the page or dialog must have filled
// its list first; an empty list is passed over without a failure.
void TickEveryRow(TfrInternetList &frame)
{
    for (int row = 0; row < frame.lv->topLevelItemCount(); ++row)
        frame.lv->topLevelItem(row)->setCheckState(0, Qt::Checked);
}

// Entries differ only in their two ids and the family name; the patient id follows from the first,
// so 950 gives "Q950".
std::unique_ptr<TInternetPersonalDetails> RequestsEntry(int patientId, int recordId, const QString &family)
{
    auto details = std::make_unique<TInternetPersonalDetails>();
    details->InternetPatientId = patientId;
    details->InternetRecordId = recordId;
    details->PatientId = QStringLiteral("Q%1").arg(patientId);
    details->FirstName = QStringLiteral("Bob");
    details->FamilyName = family;
    details->StartDate = EncodeDate(2023, 1, 9);
    details->EndDate = EncodeDate(2023, 2, 5);
    return details;
}

// What reached the stand-in since the request count given, by operation (or path).
QStringList SentSince(const TRecordServerProcess &server, qsizetype first)
{
    QStringList sent;
    const QList<QJsonObject> requests = server.Requests();
    // A key that is absent reads as an empty string, so joining both names a request by whichever
    // it has. With first = 5 and 7 requests logged, entries 5 and 6 are returned; with nothing new
    // the list is empty.
    for (qsizetype i = first; i < requests.size(); ++i)
        sent << requests[i][QStringLiteral("operation")].toString() +
                    requests[i][QStringLiteral("path")].toString();
    return sent;
}

} // namespace

// The identities stay on this computer: importing another file, both exports and removing entries work on
// files alone, with the user logged on to the server, and send it nothing.
TEST_F(TOpenRecordsTest, ImportExportAndRemovalSendNothingToTheServer)
{
    const TAnswerEveryMessage popups;
    TScriptedMessageBoxes boxes;
    // Taken after SetUp has logged on, so the requests of the logon itself are not counted.
    const qsizetype before = Server.Requests().size();
    const QString mine = Options->InternetPersonalDetailsFilename();
    const QString other = ConfigFolder() + QStringLiteral("/other.tpd");
    {
        TInternetPersonalDetailsList list;
        list.Add(RequestsEntry(907, 1322, QStringLiteral("Smithers-Lee")));
        list.Add(RequestsEntry(950, 1350, QStringLiteral("Newman")));
        TRecordingSink sink;
        ASSERT_TRUE(
            SavePersonalDetailsListToFile(list, other, sink, QString(), QString(), QString(), QString()));
    }

    WhenModalForm<Tfimportpatientdetails>([&](Tfimportpatientdetails *wizard) {
        wizard->edtpersonalfile->setText(other);
        wizard->bNext->click();
        // Each conflict list is ticked after the Next that leads to its page and before the Next
        // that leaves it.
        TickEveryRow(*wizard->frRecordConflicts);
        wizard->bNext->click();
        TickEveryRow(*wizard->frPatientConflicts);
        wizard->bNext->click();
        // Checked before accepting, so a page that refused to advance is noticed here.
        EXPECT_EQ(wizard->wizard->ActiveStep(), 3);
        wizard->accept();
    });
    ShowImportPatientDetails(*Options);
    TRecordingSink sink;
    // Reads the file again from disk, so the check sees what the import saved.
    const auto patients = LoadPersonalDetailsPatientList(mine, sink);
    ASSERT_TRUE(patients);
    EXPECT_GE(patients->indexOfInternetPatientId(950), 0) << "imported";

    WhenModalForm<Tfexportpatientdetails>([&](Tfexportpatientdetails *dialog) {
        TickEveryRow(*dialog->frRecords);
        dialog->cbanonymous->setChecked(false);
        dialog->edtpersonalfile->setText(ConfigFolder() + QStringLiteral("/chosen.tpd"));
        dialog->bOk->click();
    });
    ShowExportPatientDetails(*Options);
    EXPECT_TRUE(QFile::exists(ConfigFolder() + QStringLiteral("/chosen.tpd")));

    TPatients open;
    TFileController controller{open};
    auto record = TRecordBuilder()
                      .Patient(QStringLiteral("Anna"), QStringLiteral("Smith"), QStringLiteral("P-0012"))
                      .Days(2)
                      .Build();
    // The server ids must be set before the record is moved into the controller, as the pointer is
    // empty afterwards.
    record->Editable()->Demographic()->setInInternetDatabase(true);
    record->Editable()->Demographic()->setInternetPatientID(906);
    record->Editable()->Demographic()->setInternetRecordID(1320);
    controller.AddRecord(std::move(record), {});
    WhenModalForm<TfExportPatientDetailsOpenRecords>([&](TfExportPatientDetailsOpenRecords *dialog) {
        dialog->cbanonymous->setChecked(false);
        dialog->edtpersonalfile->setText(ConfigFolder() + QStringLiteral("/open.tpd"));
        dialog->bOk->click();
    });
    ShowExportPatientDetailsOpenRecords(*Options, controller);
    EXPECT_TRUE(QFile::exists(ConfigFolder() + QStringLiteral("/open.tpd")));
    controller.CloseAllNoCloseQuery();

    WhenModalForm<Tfdeleteinternetpatientsandrecords>([&](Tfdeleteinternetpatientsandrecords *dialog) {
        dialog->frPatients->lv->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // Registered inside the outer handler because the confirmation opens while the Delete
        // click is still running.
        WhenModalForm<Tfdeleteinternetpatientsandrecordsconfirm>(
            [](Tfdeleteinternetpatientsandrecordsconfirm *confirm) { confirm->bRemove->click(); });
        dialog->bDelete->click();
    });
    boxes.Answers = {QMessageBox::Ok};
    ShowDeleteInternetPatientsAndRecords(*Options);
    // The boxes have been recorded since the start of the test, so a count of one also shows that
    // the import and both exports asked nothing this way. One ticked patient gives "1 patients and
    // "; the number of records is left open.
    ASSERT_EQ(boxes.Asked.size(), 1);
    EXPECT_TRUE(boxes.Asked[0].Text.startsWith(QStringLiteral("1 patients and ")))
        << boxes.Asked[0].Text.toStdString();

    // Comparing lists instead of counts makes a failure print the operations that were sent.
    EXPECT_EQ(SentSince(Server, before), QStringList());
}
