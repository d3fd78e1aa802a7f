#include "foundation/ui/uusermessageaddtomemo.h"

#include <QPlainTextEdit>
#include <QTextCursor>

// Qt paints every widget through a back buffer: there is no flicker to switch off.
TProcessMessageInMemo::TProcessMessageInMemo(QPlainTextEdit *memo, const QString &prepend)
    : FMemo(memo), FPrepend(prepend)
{
}

void TProcessMessageInMemo::AddLine(const QString &text)
{
    if (text.isEmpty())
        return;
    QString line = FPrepend + text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FMemo->appendPlainText(line);
}

void TProcessMessageInMemo::processUserMessage(const QString &caption, const QString &messagetext,
                                               const QString &url)
{
    // A memo closed under a running sink takes nothing more.
    if (!FMemo)
        return;
    AddLine(caption);
    AddLine(messagetext);
    AddLine(url);
    FMemo->setFocus();
    FMemo->moveCursor(QTextCursor::End);
    FMemo->ensureCursorVisible();
    FMemo->repaint();
}
