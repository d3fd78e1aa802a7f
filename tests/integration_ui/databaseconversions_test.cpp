/*
 * Runs two database conversions over small folders of CSV tables and checks that each asks which
 * patients to open. The tables reach Convert through a folder table source, and the modal chooser
 * is answered by a callback armed beforehand. That callback unticks the first name, so the single
 * record that comes back must belong to the second name listed.
 */
#include "foundation/uusermessagestoreinmemory.h"
#include "integration/udmniosh.h"
#include "integration/udmspida5.h"
#include "integration/ui/ufchoosepatients.h"
#include "integration/utablesource.h"

#include "support_gui/lookfolder.h"
#include "support_ui/windowtesting.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file name is the table's name and the first line its column header. A failed ASSERT leaves
// only this helper, not the test that called it.
void WriteTable(const QTemporaryDir &folder, const QString &name, const QStringList &lines)
{
    QFile file(folder.filePath(name + QStringLiteral(".csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Checks the chooser's caption, title and names, keeps a picture of it, unticks the first name and
// presses OK.
void AnswerChooser(QWidget *modal, const QString &caption, const QStringList &names, const QString &picture)
{
    auto *dialog = qobject_cast<TfChoosePatients *>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), caption);
    EXPECT_EQ(dialog->lblTitle->text(),
              QStringLiteral("Please choose the patients to open from this database"));
    QStringList shown;
    for (int i = 0; i < dialog->clbPatientNames->count(); ++i)
        shown << dialog->clbPatientNames->item(i)->text();
    EXPECT_EQ(shown, names);
    // Taken before the untick, so the picture shows the dialog as it opened.
    dialog->grab().save(LookFolder() + picture);
    dialog->clbPatientNames->item(0)->setCheckState(Qt::Unchecked);
    dialog->btnOK->click();
}

} // namespace

// Both conversions ask in the chooser dialog under their own caption and open only the ticked patients.
TEST(DatabaseConversions, AskInTheChooserDialog)
{
    TChoosePatientsDialog chooser;
    ChoosePatientsPoint.Plug(&chooser);

    QTemporaryDir easyOne;
    // Bob's row comes first, yet the chooser is expected to list Ann first: unticking item 0 drops
    // Ann, and Bob's record remains.
    WriteTable(easyOne, "TestDescr",
               {"Name,birthdate,height,weight,gender,smoker,ethnic,Date,PatientID,SerNr,RecNum,AutoQCOn",
                "\"Bob Brown\",,180,90,0,0,1,\"2024-03-04 08:00:00\",\"0700\",1,1,0",
                "\"Ann Smith\",,165,60,1,0,1,\"2024-03-04 08:00:00\",\"0700\",1,2,0"});
    // Trial and prepost hold a header and no rows, so a patient without any trials must still give
    // a record.
    WriteTable(
        easyOne, "Trial",
        {"SerNr,RecNum,PrePost,Date,PEF,FEV1,FEV6,FVC,FEF25,FEF50,FEF75,FEF2575,FEV3,PIF,Accept,CuFVLen,"
         "CurveFV,CuVTLen,CurveVT"});
    WriteTable(easyOne, "prepost", {"recnum,sernr,qcgrade"});
    TCSVFolderTableSource easyOneTables(easyOne.path());
    TProcessUserMessagesStoreInMemory sink(QStringLiteral("easyone.mdb"));
    TReadRecords records;
    // Armed before Convert, which returns only after the chooser has been answered.
    WhenModal([](QWidget *modal) {
        AnswerChooser(modal, "EasyOne database conversion", {"Ann Smith", "Bob Brown"},
                      "easyone-chooser.png");
    });
    TdmNIOSH::Convert(easyOneTables, sink, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->PatientName(), "Bob Brown");

    QTemporaryDir spida;
    // Ann's 1960-05-01 is expected in the chooser as 01/05/1960; Bob has no birth date, so his
    // entry ends in a comma and a space.
    WriteTable(spida, "patient_details",
               {"id,first_name,last_name,dob,medication,height,sex,weight,race,smoker,occupation",
                "1,\"Ann\",\"Smith\",\"1960-05-01 00:00:00\",,165,1,6000,0,0,",
                "2,\"Bob\",\"Brown\",,,180,0,9000,0,0,"});
    // Gives the header ID,DATE,TEST1 and so on up to TEST30.
    QString exams = QStringLiteral("ID,DATE");
    for (int n = 1; n <= 30; ++n)
        exams += QStringLiteral(",TEST%1").arg(n);
    WriteTable(spida, "EXAM_RESULTS", {exams});
    WriteTable(spida, "TEST_RESULTS",
               {"INDEX,FEV1,FEV3,FEV6,FVC,PEF,FEF25,FEF50,FEF75,FEF25-75,PIF,FVL_COUNT,FVL,VTL_COUNT,VTL"});
    TCSVFolderTableSource spidaTables(spida.path());
    records.clear();
    WhenModal([](QWidget *modal) {
        AnswerChooser(modal, "Spida 5 database conversion", {"Brown, Bob, ", "Smith, Ann, 01/05/1960"},
                      "spida5-chooser.png");
    });
    TdmSpida5::Convert(spidaTables, spida.path(), sink, records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->PatientName(), "Ann Smith");
    // The chooser is a local object, so it is unplugged before it goes out of scope.
    ChoosePatientsPoint.Plug(nullptr);
}
