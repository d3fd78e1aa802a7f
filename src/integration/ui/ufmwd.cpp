/*
 * Lets a separate program talk to the meter and turns its reply file into readings or messages. A
 * button calls Run, which starts the program and makes the dialog busy; control then returns to
 * the event loop until the program object signals Finished or TimedOut. FCommand remembers which
 * command was started, because the finish handler is the same for both. Each successful start is
 * matched by one EndBusy in the handler that follows.
 */
#include "integration/ui/ufmwd.h"

#include "foundation/helppages.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/uusermessageaddtomemo.h"
#include "integration/ui/meterimportdialog.h"
#include "integration/ui/ufmeterfileimports.h"
#include "integration/umobilephoneimport.h"
#include "record/uobjects_record.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tfmwd::Tfmwd()
    : Button1(new QPushButton(QStringLiteral("Import Readings from Mini Wright Digital"), this)),
      Button2(new QPushButton(QStringLiteral("Clear Mini Wright Digital memory"), this)),
      Button3(new QPushButton(QStringLiteral("Finished"), this)), mresults(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Clement Clarke Mini Wright Digital Import"));
    setHelpUrl(HelpPageUrl(4654));
    mresults->setReadOnly(true);
    mresults->setFrameShape(QFrame::NoFrame);
    for (QPushButton *button : {Button1, Button2, Button3})
        button->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Run(TMiniWrightDigitalCommand::MemoryDownload); });
    connect(Button2, &QPushButton::clicked, this, [this] { Run(TMiniWrightDigitalCommand::MemoryErase); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    // FProgram is a member and both handlers have the dialog as their receiver, so Qt drops the
    // connections when either is destroyed.
    connect(&FProgram, &TMiniWrightDigitalProgram::Finished, this, &Tfmwd::ProgramFinished);
    connect(&FProgram, &TMiniWrightDigitalProgram::TimedOut, this, &Tfmwd::ProgramTimedOut);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Button1);
    layout->addWidget(Button2);
    layout->addWidget(mresults, 1);
    layout->addLayout(CreateButtonRow({Button3}));
    resize(520, 420);
}

void Tfmwd::FormCreate()
{
    FEarliestDT = 0;
    mresults->clear();
}

// Escape and the window's close button both arrive here in a QDialog, so this one test covers
// them.
void Tfmwd::reject()
{
    if (!FProgram.Running())
        TJarnForm::reject();
}

void Tfmwd::Run(TMiniWrightDigitalCommand command)
{
    mresults->clear();
    QString failure;
    // A failed start leaves before BeginBusy, as no signal would follow to end the busy state;
    // FCommand then still names the earlier command.
    if (!FProgram.Start(command, failure)) {
        ShowMessage(failure);
        return;
    }
    FCommand = command;
    FEarliestDT = 0;
    BeginBusy();
}

// A message box runs an event loop of its own: the busy state ends before anything is shown.
void Tfmwd::ProgramFinished()
{
    EndBusy();
    TShowMessageSink messages;
    // Clearing the meter's memory changes no reading, so this branch comes before the test for a
    // record and only shows the reply.
    if (FCommand == TMiniWrightDigitalCommand::MemoryErase) {
        ShowMiniWrightDigitalEraseReply(TMiniWrightDigitalProgram::ReplyFileName(), messages);
        return;
    }
    if (!FPatient)
        return;
    TProcessMessageInMemo lines(mresults, QString());
    FEarliestDT =
        ImportMiniWrightDigitalReply(TMiniWrightDigitalProgram::ReplyFileName(), *FPatient, lines, messages);
}

// No reply is read after a timeout, so the record stays as it was.
void Tfmwd::ProgramTimedOut()
{
    EndBusy();
    ShowMessage(QStringLiteral("Timeout when communicating with the Mini-Wright Digital"));
}

TDateTime ImportFromMiniWrightDigital(TSpirometryRecord &record)
{
    return ShowMeterImportDialog<Tfmwd>(record);
}
