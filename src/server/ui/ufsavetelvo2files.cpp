/*
 * Uploads old record files from a folder: a set-up dialog asks for the folder, then a batch pairs
 * the files into records, reads each one, sends it and renames its files. CollectItems fixes the
 * list at the start, and SaveItem takes one entry through reading, saving and renaming in that
 * order. The rename comes last because it marks a record as done: a file still under its old
 * extension is picked up by the next run. The folder and the patient-details file must be set
 * before the batch form runs.
 */
#include "server/ui/ufsavetelvo2files.h"

#include "foundation/busycursor.h"
#include "foundation/fileio.h"
#include "foundation/helppages.h"
#include "foundation/ui/browsefolder.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageshowinpopupwindow.h"
#include "foundation/uusermessagestoreinmemory.h"
#include "record/uobjects_record.h"
#include "server/upersonaldetailsfile.h"
#include "server/utelvoservermessages_records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int OldFilesHelpPage = 4566;

QLabel *WrappedText(const QString &text)
{
    // Without wrapping, a label asks for the width of its whole paragraph on one line and would
    // stretch the dialog.
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The set-up dialog

Tfsavetelvo2filessetup::Tfsavetelvo2filessetup(QWidget *parent)
    : TJarnForm(parent), edtfolder(new QLineEdit), sbchoosefolder(new QPushButton(QStringLiteral("..."))),
      OK(new QPushButton(QStringLiteral("&Ok"))), Cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Save files from Telvo 2 Beta version"));
    setHelpUrl(HelpPageUrl(OldFilesHelpPage));
    edtfolder->setObjectName(QStringLiteral("edtfolder"));
    sbchoosefolder->setObjectName(QStringLiteral("sbchoosefolder"));
    auto *caption = new QLabel(QStringLiteral("Folder containing Telvo 2 Beta files"));
    caption->setBuddy(edtfolder);
    auto *folder = new QHBoxLayout;
    folder->addWidget(edtfolder, 1);
    folder->addWidget(sbchoosefolder);
    OK->setDefault(true);
    // OK goes through OKClick rather than straight to accept, so an unusable folder keeps the
    // dialog open.
    connect(OK, &QPushButton::clicked, this, &Tfsavetelvo2filessetup::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbchoosefolder, &QPushButton::clicked, this, &Tfsavetelvo2filessetup::ChooseFolder);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(folder);
    layout->addWidget(WrappedText(QStringLiteral("All Telvo 2 Beta files in this directory will be saved in "
                                                 "the new internet database. After saving the "
                                                 "files will be renamed with a \".old\" extension. If you "
                                                 "wish to continue using the files with the Telvo "
                                                 "2 Beta version then remove this extension.")));
    layout->addWidget(WrappedText(QStringLiteral(
        "Any files that have been linearised will be marked as using Mini-Wright non linear meter. Other "
        "files "
        "will be marked as using an unknown meter, which will mean that Telvo will not be able to \"pseudo "
        "day "
        "interpret\" the files as it likes to. This is not a problem but if you wish to correct the problem "
        "simply set the meter type in each record.")));
    layout->addStretch();
    layout->addLayout(CreateButtonRow({OK, Cancel}));
    resize(460, 300);
}

void Tfsavetelvo2filessetup::ChooseFolder()
{
    TBrowseFolder browse(this);
    // Browsing starts from whatever is typed, and the field changes only when a folder was
    // actually chosen.
    browse.Directory = edtfolder->text();
    if (browse.Execute())
        edtfolder->setText(browse.Directory);
}

void Tfsavetelvo2filessetup::OKClick()
{
    const QString folder = edtfolder->text();
    // Blank text, a missing folder and a path that names a file are all refused. The text is
    // trimmed only for the blank test; the path itself is used as typed.
    if (!folder.trimmed().isEmpty() && QFileInfo(folder).isDir())
        accept();
    else
        ShowMessage(QStringLiteral("Please choose a valid directory."));
}

int ShowSaveTelvo2FilesSetup(QString &folder)
{
    const TCachedForm<Tfsavetelvo2filessetup> form = TJarnForm::CreateForm<Tfsavetelvo2filessetup>();
    form->hide();
    form->edtfolder->setText(folder);
    const int result = form->exec();
    // Read back after a cancel as well, so the caller has to look at the result before using the
    // folder.
    folder = form->edtfolder->text();
    return result;
}

// The batch

Tfsavetelvo2files::Tfsavetelvo2files(QWidget *parent) : Tfperformmultipleasyncmessages(parent)
{
    setWindowTitle(QStringLiteral("Save files from Telvo-2 beta Version"));
    // The base class has already built its layout at this point, and its last row is taken to hold
    // the buttons. Should that row be something else, the casts give null and the Help button is
    // simply not added.
    if (auto *rows = qobject_cast<QVBoxLayout *>(layout()))
        if (auto *buttons = qobject_cast<QHBoxLayout *>(rows->itemAt(rows->count() - 1)->layout()))
            buttons->addWidget(CreateHelpButton());
}

void Tfsavetelvo2files::showEvent(QShowEvent *event)
{
    setHelpUrl(HelpPageUrl(OldFilesHelpPage));
    Tfperformmultipleasyncmessages::showEvent(event);
}

void Tfsavetelvo2files::ResetBatch()
{
    // Listed once for the whole batch, so the renaming done along the way does not shift the items
    // that FIndex refers to.
    FItems = CollectItems();
    FCount = static_cast<int>(FItems.size());
    Tfperformmultipleasyncmessages::ResetBatch();
}

void Tfsavetelvo2files::FinishBatch()
{
    // FCompleted counts records and FCount counts items, so a ".tdf" and ".td1" pair adds one to
    // each, not two.
    ShowMessage(QString::number(FCompleted) + QStringLiteral(" files saved to the Telvo server out of ") +
                QString::number(FCount));
    FItems.clear();
}

void Tfsavetelvo2files::ShowItemProgress()
{
    lprogresscount->setText(QStringLiteral("Saving %1 of %2").arg(FIndex + 1).arg(FCount));
}

void Tfsavetelvo2files::ProcessItem()
{
    ProcessItemGuarded(FItems.at(FIndex).Stub, QStringLiteral("Unexpected error when saving this record: "),
                       HelpPageUrl(BatchItemHelpPage), [this] { SaveItem(); });
}

QList<Tfsavetelvo2files::TItem> Tfsavetelvo2files::CollectItems() const
{
    QStringList tdfs;
    QStringList td1s;
    ListFilesWithExtension(tdfs, FDirectory, QStringLiteral(".tdf"));
    ListFilesWithExtension(td1s, FDirectory, QStringLiteral(".td1"));
    QList<TItem> items;
    // With Ann.tdf, ann.td1 and Bob.td1 in the folder, this loop makes one item for Ann. Below,
    // ann.td1 finds no exact match but joins Ann when case is ignored, and Bob.td1 becomes an item
    // without a ".tdf". The result is two records.
    for (const QString &tdf : tdfs)
        items.append({QFileInfo(tdf).completeBaseName(), tdf, QString()});
    const auto join = [&items](const QString &stub, Qt::CaseSensitivity cs) -> TItem * {
        // An item that already has its ".td1" is passed over, so a second file whose name differs
        // only in case gets a record of its own instead of replacing the first. The pointer
        // returned is into the list and must be used before the next append, which may move the
        // items.
        for (TItem &item : items)
            if (item.TD1.isEmpty() && item.Stub.compare(stub, cs) == 0)
                return &item;
        return nullptr;
    };
    for (const QString &td1 : td1s) {
        const QString stub = QFileInfo(td1).completeBaseName();
        // The exact name is tried over the whole list first, so where run.tdf and RUN.tdf both
        // exist, RUN.td1 goes to the second and not to whichever comes first.
        TItem *item = join(stub, Qt::CaseSensitive);
        if (!item)
            item = join(stub, Qt::CaseInsensitive);
        if (item)
            item->TD1 = td1;
        else
            items.append({stub, QString(), td1});
    }
    return items;
}

void Tfsavetelvo2files::SaveItem()
{
    const TItem &item = FItems.at(FIndex);
    TProcessUserMessagesStoreInMemory store(QStringLiteral("Results of loading"));
    const auto record = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord &editable = *record->Editable();
    // The presence of a ".td1" is what marks the readings as linearised. It decides which file is
    // read here and which meter type is set below.
    const bool linearised = !item.TD1.isEmpty();
    editable.setFilename(linearised ? item.TD1 : item.TDF);
    editable.ReadFromTDF(store);
    // The reader leaves out what it cannot read; a file of which nothing was read would go to the server
    // as an empty record and then be renamed out of sight.
    if (editable.TimelineReadOnly()->Count() == 0)
        throw Exception(store.UserMessages().isEmpty() ? QStringLiteral("The file holds no readings.")
                                                       : store.UserMessages().constFirst().MessageText());
    // Set after reading, so that it replaces any meter type the reader left, and before the call,
    // which is built from the record as it stands.
    editable.Demographic()->setMeterType(linearised ? omMiniWrightNonLinear : omUnknown);
    editable.Demographic()->setInInternetDatabase(true);
    bool saved = false;
    {
        // The block keeps the busy cursor to the call itself, not to the renaming and listing that
        // follow.
        const TBusyCursor busy;
        saved = RunTelvoCall(this, store,
                             std::make_shared<TCallSaveSpirometryRecord>(*record, FPersonalDetailsFile));
    }
    if (saved) {
        // Counted before the rename: once the server has the record it is a success, and a failed
        // rename only adds a warning to the entry.
        ++FCompleted;
        if (!RenameSaved(item))
            store.processUserMessage(
                QString(),
                QStringLiteral("The record was saved to the Telvo server, but its files could not be renamed "
                               "with \".old\": rename or move them yourself, or the next upload will save "
                               "the record again."),
                QString());
    }
    AddResultMessages(saved, record->Description(), store);
}

bool Tfsavetelvo2files::RenameSaved(const TItem &item)
{
    QStringList renamed;
    for (const QString &file : {item.TD1, item.TDF}) {
        if (file.isEmpty())
            continue;
        // QFile::rename does not overwrite. If a.td1 has become a.td1.old but a.tdf.old already
        // exists, the second rename fails, a.td1.old is turned back into a.td1, and the result is
        // false.
        if (!QFile::rename(file, file + QStringLiteral(".old"))) {
            // Half renamed, the record would come back as a second record of its own.
            for (const QString &done : renamed)
                QFile::rename(done + QStringLiteral(".old"), done);
            return false;
        }
        renamed << file;
    }
    return true;
}

void ShowSaveTelvo2Files(const QString &folder, const QString &personalDetailsFile)
{
    const TCachedForm<Tfsavetelvo2files> form = TJarnForm::CreateForm<Tfsavetelvo2files>();
    form->hide();
    // Both values go in before exec, because the batch lists the folder and sends its records
    // while exec runs.
    form->setDirectory(folder);
    form->setPersonalDetailsFile(personalDetailsFile);
    form->exec();
}

void SaveTelvo2BetaFiles(const QString &personalDetailsFile)
{
    TProcessMessageInPopup popup;
    // Checked before the user is asked for anything, so nobody picks a folder for a run that could
    // not store its results.
    if (!CanOpenPersonalDetailsFile(personalDetailsFile, popup))
        return;
    QString folder;
    if (ShowSaveTelvo2FilesSetup(folder) != QDialog::Accepted)
        return;
    // Asked only after the folder is accepted, so cancelling the set-up never reaches the question
    // of creating the file.
    if (!ConfirmCreatePersonalDetailsFile(personalDetailsFile))
        return;
    ShowSaveTelvo2Files(folder, personalDetailsFile);
}
