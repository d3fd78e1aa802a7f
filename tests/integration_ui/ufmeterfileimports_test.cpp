#include "integration/ui/ufmeterfileimports.h"

#include "record/uobjects_record.h"

#include "support/recordbuilder.h"
#include "support_ui/windowtesting.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString Fixture(const char *name)
{
    return QStringLiteral(TELVO_TEST_DATA "/integration/") + QString::fromLatin1(name);
}

// Chooses the file in the file dialog that the import button opens next.
void ChooseFile(const QString &file)
{
    WhenModal([file](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // Typed, as the dialog kept between imports still holds the name chosen before; the file
        // chosen before stays selected in the list too, which wins over the typed name unless the
        // name box has the focus, so the selection goes first.
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(name, nullptr);
        list->selectionModel()->clear();
        name->setText(file);
        static_cast<QDialog *>(dialog)->accept();
    });
}

struct TDialogRun
{
    QString Caption;
    QString ImportCaption;
    QStringList Memo;
};

// Shows the dialog through its entry, imports each file through the button, and keeps what the dialog
// showed after the last import; then Finished closes it.
TDialogRun RunDialog(const std::function<TDateTime(TSpirometryRecord &)> &entry, TSpirometryRecord &record,
                     const QStringList &files, TDateTime &earliest)
{
    TDialogRun run;
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfMeterFileImport *>(modal);
        ASSERT_NE(dialog, nullptr);
        run.Caption = dialog->windowTitle();
        run.ImportCaption = dialog->btnImport->text();
        for (const QString &file : files) {
            ChooseFile(file);
            dialog->btnImport->click();
        }
        run.Memo = dialog->mresults->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        dialog->btnFinished->click();
    });
    earliest = entry(record);
    return run;
}

} // namespace

// Each dialog runs its import on the file chosen through its button, lists the lines in its memo, shows
// the summary and answers the earliest date-time of the latest import; the record's readings stay.
TEST(MeterFileImportDialogs, ImportThroughTheButton)
{
    const struct
    {
        std::function<TDateTime(TSpirometryRecord &)> entry;
        const char *caption;
        const char *button;
        QStringList files;
        QStringList memo;
        QStringList shown;
        int readings;
        TDateTime earliest;
    } cases[] = {
        {ImportFromEMW1,
         "Import from E Mini-Wright 1",
         "Import Readings from E Mini Wright",
         {Fixture("emw1_full.csv"), Fixture("emw1_without_bad_blow.csv")},
         {"\"Bad Blow\" Column not found", "\"Not Reproducible\" Column not found",
          "Reading 1 already exists at 04/03/2024 08:30:00, skipping this reading."},
         {"3 records converted out of 3", "0 records converted out of 1"},
         3,
         At(0, 8, 30)},
        {ImportFromSmartRaveVuri,
         "Smart Peak Flow Import",
         "Import Readings from Smart Peak Flow File",
         {Fixture("smart_header_only.csv"), Fixture("smart_offset_without_colon.csv")},
         {"Loaded Spirometry Reading: 1"},
         {"0 records converted out of 0", "1 records converted out of 1"},
         1,
         EncodeDateTime(2024, 7, 1, 8, 30, 0, 0)},
        // The PEF Logger's memo keeps the lines of every import.
        {ImportFromMobilePhone,
         "Android PEF Logger Import",
         "Import Readings from Mobile Phone",
         {Fixture("pef_logger_error_root.xml"), Fixture("pef_logger_too_large.xml")},
         {"Loaded Spirometry Reading: 1"},
         {"Bluetooth is switched off", "Readings over 2147483647are not allowed"},
         1,
         At(0, 8, 30)},
    };
    for (const auto &c : cases) {
        TRecordBuilder record;
        TScriptedMessageBoxes boxes;
        boxes.Answers = {QMessageBox::Ok, QMessageBox::Ok};
        TDateTime earliest = -1;
        const TDialogRun run = RunDialog(c.entry, record.Editable(), c.files, earliest);
        EXPECT_EQ(run.Caption, c.caption);
        EXPECT_EQ(run.ImportCaption, c.button);
        EXPECT_EQ(run.Memo, c.memo) << c.caption;
        EXPECT_EQ(boxes.Texts(), c.shown) << c.caption;
        EXPECT_EQ(record.View().Timeline()->Count(), c.readings) << c.caption;
        EXPECT_EQ(earliest, c.earliest) << c.caption;
    }
}

// Taken again from the cache, a dialog starts with an empty memo and answers 0 when nothing was imported.
TEST(MeterFileImportDialogs, AgainFromTheCacheStartsAfresh)
{
    TRecordBuilder record;
    TScriptedMessageBoxes boxes;
    boxes.Answers = {QMessageBox::Ok};
    TDateTime earliest = -1;
    RunDialog(ImportFromEMW1, record.Editable(), {Fixture("emw1_full.csv")}, earliest);
    EXPECT_EQ(earliest, At(0, 8, 30));
    const TDialogRun again = RunDialog(ImportFromEMW1, record.Editable(), {}, earliest);
    EXPECT_TRUE(again.Memo.isEmpty());
    EXPECT_EQ(earliest, 0);
}
