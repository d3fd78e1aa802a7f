#pragma once
// The developers' load test of the record server: every open record saved at the same time, one thread
// per record, each result line added to the memo as its thread finishes. The form waits for its threads
// (each bounded by the channel's time-out) before it closes, so no thread outlives the records it was
// made from or writes into a memo that has gone.

#include "foundation/ui/ujarnform.h"

#include <QUuid>

#include <memory>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class TFileController;
class TInternetDatabaseLoadTestThread;

class Tftestloadtest : public TJarnForm
{
    Q_OBJECT

public:
    // The controller must outlive the form; the client identity is the session's.
    Tftestloadtest(const TFileController &controller, const QUuid &clientid, QWidget *parent = nullptr);
    ~Tftestloadtest() override;

    void startClick();
    // Lets events flow until every thread has finished.
    void WaitForThreads();

    QPushButton *start;
    QPlainTextEdit *Memo1;

protected:
    void done(int result) override;

private:
    const TFileController &FController;
    const QUuid FClientID;
    std::vector<std::unique_ptr<TInternetDatabaseLoadTestThread>> FThreads;
};

// Shows the load test modally over the parent and frees it.
void ShowTestLoadTest(QWidget *parent, const TFileController &controller, const QUuid &clientid);
