/*
 * Asks for a test script, runs it and shows its messages in a memo window. The path comes from the
 * chooser set by SetTestScriptChooser or, when that is empty, from a file dialog; an empty path
 * ends the action without a message.
 */
#include "selfcheck/ui/utestscript_run.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/umemo.h"
#include "foundation/ui/uusermessageaddtomemo.h"
#include "selfcheck/utestscript.h"

#include <QApplication>
#include <QFileDialog>

namespace {

QString ChooseScript(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Telvo Test Scripts (*.TTS *.tts)"));
    dialog.setDefaultSuffix(QStringLiteral("TTS"));
    // value(0) gives an empty string for an empty selection, so that case ends like a cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

TTestScriptChooser &Chooser()
{
    // Made on first use, so it exists however early a chooser is set.
    static TTestScriptChooser chooser;
    return chooser;
}

} // namespace

void SetTestScriptChooser(TTestScriptChooser chooser)
{
    Chooser() = std::move(chooser);
}

void RunTestScriptAction(QWidget *parent)
{
    const QString script = Chooser() ? Chooser()(parent) : ChooseScript(parent);
    if (script.isEmpty())
        return;
    const TCachedForm<TFrmMemo> results = TJarnForm::CreateForm<TFrmMemo>();
    results->SetTitle(QStringLiteral("Results of running test script"));
    results->show();
    // The run holds the event loop: let the window appear before it starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TProcessMessageInMemo sink(results->Memo, QString());
    const bool passed = TRunTestScript().RunTestScript(script, sink);
    ShowMessage(passed ? QStringLiteral("Tests run successfully.")
                       : QStringLiteral("One or more tests failed."));
    // A visible window does not take on a new modality, so it is hidden first and exec brings it
    // back as a modal one.
    results->hide();
    results->exec();
}
