/*
 * Saves every open record to the record server at once and lists the results in a memo. A click on
 * start turns each record into its anonymous text on the main thread and gives that text to a
 * thread of its own, kept in FThreads; the result lines come back as queued signals. Both done and
 * the destructor wait for the threads before the form goes.
 */
#include "selfcheck/ui/uftestloadtest.h"

#include "foundation/ui/threads.h"
#include "foundation/uoptions.h"
#include "record/uobjects_record.h"
#include "selfcheck/ui/utestloadtestthread.h"
#include "server/utelvoservermessages_records.h"
#include "shell/ucontroller.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tftestloadtest::Tftestloadtest(const TFileController &controller, const QUuid &clientid, QWidget *parent)
    : TJarnForm(parent), start(new QPushButton(QStringLiteral("start"), this)),
      Memo1(new QPlainTextEdit(this)), FController(controller), FClientID(clientid)
{
    setWindowTitle(QStringLiteral("Load Test Telvo Server"));
    auto *text = new QLabel(
        QStringLiteral(
            "This form will attempt to save all opened records to the internet at the same time. Please "
            "open the number of records you wish to test before opening this form. Please make sure that "
            "all records are already on the internet database as this test does not update the personal "
            "details and suchlike"),
        this);
    text->setWordWrap(true);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    auto *row = new QHBoxLayout;
    row->addWidget(start);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(Memo1, 1);
    connect(start, &QPushButton::clicked, this, &Tftestloadtest::startClick);
    resize(560, 400);
}

Tftestloadtest::~Tftestloadtest()
{
    // Destroying a QThread that still runs aborts the program, so the threads must have ended
    // before FThreads is freed. This also covers a form destroyed without passing through done.
    WaitForThreads();
}

void Tftestloadtest::startClick()
{
    Memo1->clear();
    const TProgramOptions *options = RegisteredProgramOptions();
    const QString url = options ? options->InternetWebServiceURL() : QString();
    // The records are read here, on the main thread: the threads only send what they are given.
    std::erase_if(FThreads, [](const auto &thread) { return thread->isFinished(); });
    // Threads of an earlier click that still run stay in FThreads, so a second click adds its load
    // to theirs, and their lines then appear in the memo just cleared.
    for (const TSpirometryRecordContainer *record : FController.AllRecords()) {
        QByteArray text;
        try {
            text = AnonymousRecordText(*record);
        } catch (const std::exception &e) {
            // A record whose text cannot be made gets a line of its own and no thread; the others
            // are still sent.
            Memo1->appendPlainText(QStringLiteral("Unknown Error while saving ") + record->Description() +
                                   QStringLiteral(": ") + ExceptionMessage(e));
            continue;
        }
        auto thread =
            std::make_unique<TInternetDatabaseLoadTestThread>(text, record->Description(), url, FClientID);
        // The signal is emitted on the worker thread, while the memo may be touched only on the
        // main one, hence the queued call. It is connected before start so that a quick result is
        // not missed.
        connect(
            thread.get(), &TInternetDatabaseLoadTestThread::ResultLine, this,
            [this](const QString &line) { Memo1->appendPlainText(line); }, Qt::QueuedConnection);
        thread->start();
        FThreads.push_back(std::move(thread));
    }
}

void Tftestloadtest::WaitForThreads()
{
    // Events flow during the wait, so a click on start could otherwise add to FThreads while the
    // loop below walks through it.
    setEnabled(false);
    for (const auto &thread : FThreads)
        WaitForFinished(*thread);
    setEnabled(true);
}

void Tftestloadtest::done(int result)
{
    // Waiting comes before the base ends the dialog, so that the last results can still be written
    // into the memo.
    WaitForThreads();
    // The last lines were queued as their threads ended.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    TJarnForm::done(result);
}

void ShowTestLoadTest(QWidget *parent, const TFileController &controller, const QUuid &clientid)
{
    Tftestloadtest form(controller, clientid, parent);
    form.exec();
}
