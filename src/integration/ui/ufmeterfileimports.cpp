/*
 * Imports a meter's export file into an open record through a small dialog. TfMeterFileImport
 * holds the whole procedure: the user picks a file, the import function given at construction
 * reads it into the record, and its answer is kept as the earliest date-time. The derived dialogs
 * supply only their texts, their import function and whether the memo is cleared before each run.
 * The ImportFrom... functions at the end show the matching dialog through ShowMeterImportDialog
 * and return its result.
 */
#include "integration/ui/ufmeterfileimports.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/linklabel.h"
#include "foundation/ui/uusermessageaddtomemo.h"
#include "integration/uemw1import.h"
#include "integration/ui/meterimportdialog.h"
#include "integration/umobilephoneimport.h"
#include "integration/usmartravevuriimport.h"
#include "record/uobjects_record.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString SmartPeakFlowAddress = QStringLiteral("www.smartpeakflow.com");

} // namespace

// Only the message text is shown; the caption and the url are dropped.
void TShowMessageSink::processUserMessage(const QString &, const QString &messagetext, const QString &)
{
    ShowMessage(messagetext);
}

// FTop is an empty widget at the top of the layout, which a derived constructor can fill because
// the base part is complete by then.
TfMeterFileImport::TfMeterFileImport(const QString &caption, const QString &importCaption,
                                     TMeterFileImportFunction import, bool clearMemo)
    : mresults(new QPlainTextEdit(this)), btnImport(new QPushButton(importCaption, this)),
      btnFinished(new QPushButton(QStringLiteral("Finished"), this)),
      odChooseFileToImport(new QFileDialog(this)), FTop(new QWidget(this)), FImport(std::move(import)),
      FClearMemo(clearMemo)
{
    setWindowTitle(caption);
    mresults->setReadOnly(true);
    mresults->setFrameShape(QFrame::NoFrame);
    odChooseFileToImport->setFileMode(QFileDialog::ExistingFile);
    odChooseFileToImport->setOption(QFileDialog::DontUseNativeDialog);
    // In a QDialog push buttons are auto-default unless told otherwise; switching it off keeps
    // Enter from starting an import or closing the dialog.
    btnImport->setAutoDefault(false);
    btnFinished->setAutoDefault(false);
    connect(btnImport, &QPushButton::clicked, this, &TfMeterFileImport::ImportClick);
    connect(btnFinished, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FTop);
    layout->addWidget(btnImport);
    layout->addWidget(mresults, 1);
    layout->addLayout(CreateButtonRow({btnFinished}));
    resize(520, 420);
}

// Forgets an earlier import, so that closing the dialog without a new one answers 0.
void TfMeterFileImport::FormCreate()
{
    FEarliestDT = 0;
    mresults->clear();
}

void TfMeterFileImport::ImportClick()
{
    // The record is tested first, so without one the file dialog doesn't open. Cancelling returns
    // before the memo or the earlier result is touched.
    if (!FPatient || odChooseFileToImport->exec() != QDialog::Accepted ||
        odChooseFileToImport->selectedFiles().isEmpty())
        return;
    if (FClearMemo)
        mresults->clear();
    // The import gets two sinks: lines go to the memo, while messages each open a box. Both exist
    // only for this call.
    TProcessMessageInMemo lines(mresults, QString());
    TShowMessageSink messages;
    FEarliestDT = FImport(odChooseFileToImport->selectedFiles().first(), *FPatient, lines, messages);
}

TfEMW1Import::TfEMW1Import()
    : TfMeterFileImport(QStringLiteral("Import from E Mini-Wright 1"),
                        QStringLiteral("Import Readings from E Mini Wright"), ImportEMW1File, true)
{
}

// FTop can be the link's parent because the base class is constructed before the members of this
// class.
TfSmartRaveVuriImport::TfSmartRaveVuriImport()
    : TfMeterFileImport(QStringLiteral("Smart Peak Flow Import"),
                        QStringLiteral("Import Readings from Smart Peak Flow File"), ImportSmartRaveVuriFile,
                        true),
      lblurl(new TLinkLabel(SmartPeakFlowAddress, FTop))
{
    auto *layout = new QVBoxLayout(FTop);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblurl);
    connect(lblurl, &TLinkLabel::clicked, this, [this] {
        QString address = lblurl->text();
        const qsizetype blank = address.indexOf(QLatin1Char(' '));
        // Only the first blank is replaced: "a b" would open as "a_b". An address without blanks
        // is opened as it stands, and fromUserInput adds the scheme it lacks.
        if (blank >= 0)
            address[blank] = QLatin1Char('_');
        QDesktopServices::openUrl(QUrl::fromUserInput(address));
    });
}

// Passes false for clearing the memo, so the lines of several files imported in one showing stay
// listed one after another.
TfMobilePhoneImport::TfMobilePhoneImport()
    : TfMeterFileImport(QStringLiteral("Android PEF Logger Import"),
                        QStringLiteral("Import Readings from Mobile Phone"), ImportMobilePhoneFile, false)
{
}

TDateTime ImportFromEMW1(TSpirometryRecord &record)
{
    return ShowMeterImportDialog<TfEMW1Import>(record);
}

TDateTime ImportFromSmartRaveVuri(TSpirometryRecord &record)
{
    return ShowMeterImportDialog<TfSmartRaveVuriImport>(record);
}

TDateTime ImportFromMobilePhone(TSpirometryRecord &record)
{
    return ShowMeterImportDialog<TfMobilePhoneImport>(record);
}
