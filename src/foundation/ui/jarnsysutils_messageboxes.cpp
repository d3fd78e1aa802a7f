#include "foundation/ui/jarnsysutils_messageboxes.h"

#include <QApplication>

namespace {

QMessageBox::StandardButton ShowQMessageBox(const TMessageBoxRequest &request)
{
    QMessageBox box(QMessageBox::NoIcon, request.Caption, request.Text, request.Buttons,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (request.DefaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.DefaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

TMessageBoxFunction &MessageBoxFunction()
{
    static TMessageBoxFunction function;
    return function;
}

} // namespace

void SetMessageBoxFunction(TMessageBoxFunction function)
{
    MessageBoxFunction() = std::move(function);
}

QString ApplicationTitle()
{
    return QApplication::applicationDisplayName();
}

QMessageBox::StandardButton CaptionedMessageBox(const QString &caption, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    const TMessageBoxRequest request{caption, text, buttons, defaultButton};
    const TMessageBoxFunction &function = MessageBoxFunction();
    return function ? function(request) : ShowQMessageBox(request);
}

QMessageBox::StandardButton ApplicationMessageBox(const QString &text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return CaptionedMessageBox(ApplicationTitle(), text, buttons, defaultButton);
}

void ShowMessage(const QString &text)
{
    ApplicationMessageBox(text, QMessageBox::Ok);
}
