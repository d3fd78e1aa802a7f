/*
 * Runs a modal text box and hands the answer back through value; the shorter form fills in the
 * application's title as the caption.
 */
#include "shell/ui/inputquery.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"

#include <QApplication>
#include <QInputDialog>

bool InputQuery(const QString &prompt, QString &value)
{
    return InputQuery(ApplicationTitle(), prompt, value);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // After a cancel value still holds what the caller passed in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}
