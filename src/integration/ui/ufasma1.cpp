/*
 * Puts the Asma-1 exchange behind a dialog. The buttons and the port box pass the user's choices
 * to FExchange, which answers through the view methods here by writing memo lines, showing
 * messages and announcing state changes. The record must be set before the dialog is shown,
 * because the show event passes it to the exchange; the hide event ends the session.
 */
#include "integration/ui/ufasma1.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "integration/ui/meterimportdialog.h"
#include "record/uobjects_record.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// FExchange is given FPort and FClock, which the class declares before it so that they are built
// earlier and destroyed later.
Tfasma1::Tfasma1()
    : cbcomport(new QComboBox(this)),
      bautodetect(new QPushButton(QStringLiteral("Auto Detect COM Port"), this)),
      bimport(new QPushButton(QStringLiteral("Import Readings From Asma-1"), this)),
      bclearmemory(new QPushButton(QStringLiteral("Clear Asma-1 Memory"), this)),
      mresults(new QPlainTextEdit(this)), FExchange(FPort, FClock, *this, Asma1PortNames),
      FMemo(mresults, QString())
{
    setWindowTitle(QStringLiteral("Vitalograph Asma-1"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    mresults->setReadOnly(true);
    mresults->setFrameShape(QFrame::NoFrame);
    // Enter presses an auto-default button in a QDialog; with that off, a stray Enter does not
    // start an import or clear the meter.
    for (QPushButton *button : {bautodetect, bimport, bclearmemory})
        button->setAutoDefault(false);
    connect(bautodetect, &QPushButton::clicked, this, [this] { FExchange.AutoDetect(); });
    connect(bimport, &QPushButton::clicked, this, [this] { FExchange.Import(); });
    connect(bclearmemory, &QPushButton::clicked, this, [this] { FExchange.ClearMemory(); });
    connect(cbcomport, &QComboBox::currentIndexChanged, this,
            [this](int index) { FExchange.ChoosePort(index); });

    auto *port = new QFormLayout;
    port->addRow(QStringLiteral("COM Port"), cbcomport);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(port);
    layout->addWidget(bautodetect);
    layout->addWidget(bimport);
    layout->addWidget(bclearmemory);
    layout->addWidget(mresults, 1);
    setFixedSize(460, 420);
}

void Tfasma1::reject()
{
    // Escape arrives here, and so does QDialog's own handling of a window close, so not calling
    // the base keeps the dialog open.
    if (!FExchange.Communicating())
        TJarnForm::reject();
}

void Tfasma1::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    // The trace is started before the exchange learns that the dialog is shown, so that it is in
    // place for any port traffic that follows.
    FPort.StartTrace(Asma1TraceFileName());
    FExchange.Shown(FPatient);
}

void Tfasma1::hideEvent(QHideEvent *event)
{
    FExchange.Hidden();
    TJarnForm::hideEvent(event);
}

void Tfasma1::ClearMemo()
{
    mresults->clear();
}

void Tfasma1::AddLine(const QString &line)
{
    FMemo.processUserMessage(QString(), line, QString());
}

void Tfasma1::ShowMessage(const QString &text)
{
    ::ShowMessage(text);
}

void Tfasma1::StateChanged()
{
    {
        // Clearing and refilling the box changes its index to -1 and then 0. Unblocked, these
        // signals would reach ChoosePort and replace the port that is put back below.
        const QSignalBlocker quiet(cbcomport);
        cbcomport->clear();
        cbcomport->addItems(FExchange.Ports());
        cbcomport->setCurrentIndex(FExchange.ChosenPort());
    }
    const bool idle = !FExchange.Communicating();
    for (QPushButton *button : {bautodetect, bimport, bclearmemory})
        button->setEnabled(idle);
}

TDateTime ImportFromAsma1(TSpirometryRecord &record)
{
    // The date is read after the dialog has closed, from the form that is still held.
    return ShowMeterImportDialog<Tfasma1>(record);
}
