/*
 * Walks the wizard that adds details from a CSV file to patient records, pressing its buttons
 * through the steps for file, headings, folders, options and results (0 to 4). Show opens the form
 * on the fixture's controller and patients, runs the test's work inside the modal loop and returns
 * the dialog's result. Ticks and folders are expected to last from one Show to the next, even
 * after Cancel. Button states follow the fields only once events have run, so the tests settle
 * before they read or press them.
 */
#include "integration/ui/ufimportsuppinfo.h"

#include "foundation/ui/wizardstep.h"
#include "shell/ucontroller.h"
#include "shell/umultipletdfs.h"
#include "support/recordbuilder.h"
#include "support_ui/windowtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A fatal assertion ends only the function it stands in, so the calling test goes on after a
    // failed open. The file is flushed and closed when QFile goes out of scope, ready for the
    // dialog to read.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Lets the step list enable its buttons.
void Settle()
{
    QApplication::processEvents();
    // A second round takes what handling the first may have queued.
    QApplication::processEvents();
}

// Clicks the button once the step list has enabled it.
void Click(QPushButton *button)
{
    Settle();
    // Reported without stopping: click() on a disabled button does nothing, so the checks after it
    // would then see the wizard still on its old step.
    EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    button->click();
}

// Puts the tick into the text, as in "Smoker [x]", so one comparison covers names, order and
// ticks.
QStringList Columns(const QListWidget &list)
{
    QStringList columns;
    for (int i = 0; i < list.count(); ++i)
        columns << list.item(i)->text() + (list.item(i)->checkState() == Qt::Checked ? " [x]" : " [ ]");
    return columns;
}

QStringList Texts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

class ImportSuppInfoDialog : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    QString Path(const QString &name) const { return Folder.filePath(name); }
    // Shows the wizard and runs work in it; work closes it.
    int Show(const std::function<void(TfImportSuppInfo &)> &work)
    {
        const TCachedForm<TfImportSuppInfo> dialog = TJarnForm::CreateForm<TfImportSuppInfo>();
        // Set on each Show, before the dialog opens: a cached form may still hold pointers to the
        // objects of an earlier test's fixture.
        dialog->FController = &Controller;
        dialog->FPatients = &Patients;
        WhenModal([&work, &dialog](QWidget *) {
            Settle();
            work(*dialog);
        });
        return dialog->ShowModal();
    }

    // Moves from the first step to the folders.
    void ToFolders(TfImportSuppInfo &d)
    {
        // The heading line is enough to get past the first step. The two clicks lead from step 0
        // to the headings and on to the folders, with no heading ticked here.
        WriteFile(Path("info.csv"), "File,Smoker\n");
        d.edtcsv->setText(Path("info.csv"));
        Click(d.btnNext);
        Click(d.btnNext);
        Settle();
    }

    QTemporaryDir Folder;
    // Must stay above Controller, which is built from it: members are constructed in this order
    // and destroyed in reverse.
    TPatients Patients;
    TFileController Controller{Patients};
};

} // namespace

// Next at the first step only for an existing file; an empty file stays there with a message; going back
// and choosing another file keeps the ticks of headings that reappear, and so does a later use.
TEST_F(ImportSuppInfoDialog, ColumnsKeepTheirTicks)
{
    WriteFile(Path("one.csv"), "File,Smoker,Job\n");
    WriteFile(Path("two.csv"), "Name,Job,Pets,Smoker\n");
    WriteFile(Path("empty.csv"), "");
    Show([this](TfImportSuppInfo &d) {
        EXPECT_EQ(d.WizardStep1->ActiveStep(), 0);
        d.edtcsv->setText(Path("missing.csv"));
        Settle();
        EXPECT_FALSE(d.btnNext->isEnabled());
        EXPECT_FALSE(d.btnPrevious->isEnabled());

        d.edtcsv->setText(Path("empty.csv"));
        Settle();
        // Existing is enough to enable Next; the missing heading line comes to light only on the
        // click.
        ASSERT_TRUE(d.btnNext->isEnabled());
        {
            // Lives for this block only, around the one message expected.
            TScriptedMessageBoxes boxes;
            boxes.Answers << QMessageBox::Ok;
            Click(d.btnNext);
            ASSERT_EQ(boxes.Asked.size(), 1);
            EXPECT_EQ(boxes.Asked.first().Text, "The file has no heading line");
        }
        EXPECT_EQ(d.WizardStep1->ActiveStep(), 0);

        d.edtcsv->setText(Path("one.csv"));
        Settle();
        Click(d.btnNext);
        EXPECT_EQ(d.WizardStep1->ActiveStep(), 1);
        // The first heading is not offered, whether it is "File" as here or "Name" as in two.csv.
        EXPECT_EQ(Columns(*d.clbColumns), (QStringList{"Smoker [ ]", "Job [ ]"}));
        // Leaves Smoker ticked and Job unticked, one of each to be remembered.
        d.btnCheckAll->click();
        d.clbColumns->item(1)->setCheckState(Qt::Unchecked);

        Click(d.btnPrevious);
        d.edtcsv->setText(Path("two.csv"));
        Settle();
        Click(d.btnNext);
        // Ticks follow the heading's name, not its row: Smoker moved from row 0 to row 2 and is
        // still ticked, while Pets, not seen before, starts unticked.
        EXPECT_EQ(Columns(*d.clbColumns), (QStringList{"Job [ ]", "Pets [ ]", "Smoker [x]"}));
        d.btnCancel->click();
    });
    Show([this](TfImportSuppInfo &d) {
        EXPECT_EQ(d.WizardStep1->ActiveStep(), 0);
        d.edtcsv->setText(Path("one.csv"));
        Settle();
        Click(d.btnNext);
        EXPECT_EQ(Columns(*d.clbColumns), (QStringList{"Smoker [x]", "Job [ ]"}));
        d.btnUncheckAll->click();
        EXPECT_EQ(Columns(*d.clbColumns), (QStringList{"Smoker [ ]", "Job [ ]"}));
        d.btnCancel->click();
    });
}

// The current folder is listed once; Delete without a selection says so; the list is kept.
TEST_F(ImportSuppInfoDialog, FoldersAreKept)
{
    const QString current = QDir::currentPath();
    Show([this, &current](TfImportSuppInfo &d) {
        EXPECT_EQ(Texts(*d.clbFolders).count(current), 1);
        ToFolders(d);
        d.clbFolders->addItem("/data/records");
        // The current row and the selection are separate in a list widget, so both are cleared to
        // leave Delete nothing to work on.
        d.clbFolders->setCurrentRow(-1);
        d.clbFolders->clearSelection();
        TScriptedMessageBoxes boxes;
        boxes.Answers << QMessageBox::Ok;
        d.btnDeleteFolder->click();
        ASSERT_EQ(boxes.Asked.size(), 1);
        EXPECT_EQ(boxes.Asked.first().Text, "Please select a folder to remove.");
        d.btnCancel->click();
    });
    Show([this, &current](TfImportSuppInfo &d) {
        EXPECT_EQ(Texts(*d.clbFolders), (QStringList{current, "/data/records"}));
        ToFolders(d);
        d.clbFolders->setCurrentRow(0);
        d.btnDeleteFolder->click();
        d.btnCancel->click();
    });
    Show([&current](TfImportSuppInfo &d) {
        // The current folder was deleted from row 0 in the Show before, yet it is listed again,
        // now at the end: opening the dialog adds it when the list lacks it.
        EXPECT_EQ(Texts(*d.clbFolders), (QStringList{"/data/records", current}));
        d.btnCancel->click();
    });
}

// Moving from the options to the results imports, with the overwrite box; the results stay after Cancel.
TEST_F(ImportSuppInfoDialog, ImportsOnTheWayToTheResults)
{
    auto built = TRecordBuilder().Patient("Ann", "Lee", "H1").Days(1).Build();
    built->Editable()->setFilename("/records/A12.txf");
    // Differs from the CSV heading "Job" in case only, so the import has to match names without
    // regard to case to overwrite this pair and not add another.
    built->Editable()->Demographic()->SupplementalInformation()->AddnameValuePair("JOB", "Nurse");
    // Taken before the move, which leaves built empty; the container lives on with the controller
    // and is read again at the end.
    TSpirometryRecordContainer &record = *built;
    Controller.AddToDst(std::move(built));
    Controller.NotifyClientsOpenRecordsChanged();
    // The first row names the open record by its file name without the folder, and its quoted job
    // holds a comma that must not split the value. The second names a file that cannot be found.
    WriteFile(Path("info.csv"), "File,Smoker,Job\nA12.txf,Yes,\"Baker, night\"\nZ9.tdf,No,Cook\n");
    EXPECT_EQ(Show([this](TfImportSuppInfo &d) {
                  d.edtcsv->setText(Path("info.csv"));
                  Settle();
                  Click(d.btnNext);
                  d.btnCheckAll->click();
                  Click(d.btnNext);
                  Click(d.btnNext);
                  EXPECT_EQ(d.WizardStep1->ActiveStep(), 3);
                  EXPECT_FALSE(d.cboverwrite->isChecked());
                  d.cboverwrite->setChecked(true);
                  // This step from 3 to 4 runs the import, so the overwrite box has to be ticked
                  // before it.
                  Click(d.btnNext);
                  Settle();
                  EXPECT_EQ(d.WizardStep1->ActiveStep(), 4);
                  EXPECT_TRUE(d.btnFinish->isEnabled());
                  EXPECT_FALSE(d.btnNext->isEnabled());
                  EXPECT_EQ(d.mresults->toPlainText(), "2 - A12 - this file already open\n"
                                                       "2 - Added: Smoker - Yes\n"
                                                       "2 - Overwrote: Job - Baker, night\n"
                                                       "3 - Can't find file: Z9.tdf");
                  ASSERT_EQ(d.tvresults->topLevelItemCount(), 1);
                  EXPECT_EQ(d.tvresults->topLevelItem(0)->text(0), "Results of loading");
                  d.btnCancel->click();
              }),
              QDialog::Rejected);
    const TJarnStringListReadOnly &pairs = *record.Locked()->Demographic()->SupplementalInformation();
    // One pair overwritten in place and one added make two; a second job entry would give three.
    ASSERT_EQ(pairs.Count(), 2);
    EXPECT_EQ(pairs.getValue(0), "Baker, night");
    EXPECT_EQ(pairs.getName(1), "Smoker");
    EXPECT_TRUE(record.Locked()->Modified());
}
