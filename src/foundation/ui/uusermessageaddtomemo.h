#pragma once
// A message sink that writes every message as lines at the end of a multi-line text box and keeps the
// end in view: the results window of the test scripts and the meter imports show each line as it arrives.

#include "foundation/uusermessagebase.h"

#include <QPointer>
#include <QString>

class QPlainTextEdit;

class TProcessMessageInMemo : public TProcessUserMessage
{
public:
    // The memo stays its owner's; every line written starts with prepend.
    TProcessMessageInMemo(QPlainTextEdit *memo, const QString &prepend);

    // The caption, the text and the link, each that is not empty, as lines of their own (line breaks
    // inside a text start new lines); then the caret goes to the end and the memo repaints at once, so
    // that a run that holds the event loop still shows its progress.
    void processUserMessage(const QString &caption, const QString &messagetext, const QString &url) override;

private:
    void AddLine(const QString &text);

    QPointer<QPlainTextEdit> FMemo;
    QString FPrepend;
};
