/*
 * Keeps the lines of a report in one read-only memo: Add appends to it, Lines reads it back, and
 * FormCreate wipes what the last use of the cached form left.
 */
#include "foundation/ui/umemo.h"

#include <QPlainTextEdit>

TFrmMemo::TFrmMemo(QWidget *parent) : TJarnForm(parent), Memo(new QPlainTextEdit(this))
{
    Memo->setReadOnly(true);
    // Long lines wrap at words, so the whole message is read without scrolling sideways.
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    LayOutWithCloseButton(Memo, tr("OK"));
    resize(520, 360);
}

void TFrmMemo::FormCreate()
{
    setWindowTitle(tr("Results of operation ..."));
    setHelpUrl(QString());
    Clear();
}

void TFrmMemo::Add(const QString &line)
{
    Memo->appendPlainText(line);
}

void TFrmMemo::Clear()
{
    Memo->clear();
}

QStringList TFrmMemo::Lines() const
{
    const QString text = Memo->toPlainText();
    // Splitting an empty text would give one empty line, so an empty memo is handled apart.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFrmMemo::showEvent(QShowEvent *event)
{
    TJarnForm::showEvent(event);
    Memo->setFocus();
}
