/*
 * Saves a batch of records to TDF files and reports the outcome. StartSaveToTDF empties
 * SaveTDFInfo, SaveToTDF files each record's name under saved, not overwritten or failed, and
 * VCLEndSaveToTDF reports from those lists before EndSaveToTDF empties them again. Questions to
 * the user are passed through Proc, while the write itself runs directly in SaveToTDF.
 */
#include "shell/umultipletdfs.h"

#include "foundation/brackets.h"
#include "foundation/mainformservices.h"
#include "foundation/overwriting.h"
#include "foundation/strings_text.h"
#include "foundation/uiusermessageprocessor.h"
#include "foundation/uoptions.h"
#include "record/uobjects_demographic.h"
#include "shell/shellquestions.h"

void TPatients::StartSaveToTDF()
{
    SaveTDFInfo = TSaveTDFInfo();
}

bool TPatients::VCLStartSaveToTDF()
{
    return true;
}

// Takes its record from SaveTDFInfo.rec, which SaveToTDF must set beforehand. On a cancelled
// dialog the file name stays empty, and that is how SaveToTDF learns of it.
void TPatients::SaveToTDFAskFilename()
{
    TSpirometryRecordContainer &record = *SaveTDFInfo.rec;
    const TProgramOptions *options = RegisteredProgramOptions();
    QString fileName = options ? options->AutoGenereateFilename(QStringLiteral(".TDF")) : QString();
    if (!AskTDFFileName || !AskTDFFileName(fileName)) {
        SaveTDFInfo.error << record.Description() + QStringLiteral(" - No filename entered");
        return;
    }
    TSpirometryRecord &editable = *record.Editable();
    // Holds the name and the overwrite mark together as one update of the record.
    const TUpdateBracket updates(editable);
    editable.setFilename(fileName);
    // A name chosen here may be that of an existing file.
    editable.setCheckOverwrite(true);
}

bool TPatients::SaveToTDF(TSpirometryRecordContainer &Patient, const TVclProcOfObject &Proc)
{
    if (Patient.Locked()->Filename().isEmpty()) {
        SaveTDFInfo.rec = &Patient;
        try {
            Proc([this] { SaveToTDFAskFilename(); });
        } catch (...) {
            // A read-only record cannot take the name.
            SaveTDFInfo.error << Patient.Description();
        }
        // Cleared after a failure too, so the pointer does not outlast the question it was set
        // for.
        SaveTDFInfo.rec = nullptr;
        if (Patient.Locked()->Filename().isEmpty())
            return true;
    }
    const QString fileName = Patient.Locked()->Filename();
    if (Patient.Locked()->CheckOverwrite()) {
        // Starting from rtCancel means that a file is overwritten only after an explicit yes.
        TDialogReturnType answer = rtCancel;
        Proc([&answer, &fileName] {
            const std::unique_ptr<IProcessUserMessage> popups = ShellQuestions().NewPopupSink();
            TOverwriteCheck check(ShellQuestions().YesNoCancelAll(), *popups);
            answer = check.CanOverwrite(omAsk, fileName, QStringLiteral("recordsaveoverwrite"), false, false);
        });
        if (answer != rtYes && answer != rtYesAll) {
            SaveTDFInfo.notover << fileName;
            return true;
        }
    }
    // A failed write is noted and the answer stays true, so one bad file is told in the summary
    // instead of raising out of the batch.
    try {
        Patient.Saveable()->SaveToTDFNoOverwriteCheck();
        SaveTDFInfo.successful << fileName;
    } catch (...) {
        SaveTDFInfo.error << fileName;
    }
    return true;
}

QStringList TPatients::SaveToTDFSummary() const
{
    QStringList lines;
    BuildFileBatchSummary(
        lines,
        {{SaveTDFInfo.successful, QStringLiteral("file(s) saved successfully"),
          QStringLiteral("Files that have been saved successfully")},
         {SaveTDFInfo.notover,
          QStringLiteral("file(s) would have overwritten exisitng files and hence were not saved"),
          QStringLiteral("Files that would have overwritten exisitng files and hence were not saved")},
         {SaveTDFInfo.error, QStringLiteral("file(s) caused an error while saving"),
          QStringLiteral("Files that caused an error while saving")}},
        QStringLiteral("Summary of files saved to TDF"), QStringLiteral("List of files saved"));
    return lines;
}

void TPatients::VCLEndSaveToTDF()
{
    // The short hint is enough only when both problem lists are empty; one failed or declined file
    // brings up the full summary, successes included.
    if (SaveTDFInfo.error.isEmpty() && SaveTDFInfo.notover.isEmpty()) {
        SetMainFormHint(QStringLiteral("All files saved successfully."));
        return;
    }
    if (ShowSaveToTDFSummary)
        ShowSaveToTDFSummary(SaveToTDFSummary());
}

void TPatients::EndSaveToTDF()
{
    // Has to come after VCLEndSaveToTDF, whose summary is built from these lists.
    SaveTDFInfo = TSaveTDFInfo();
}

bool TPatients::VCLAskInterpretation()
{
    // Without a hook to ask through, the answer is false.
    return AskInterpretationMode && AskInterpretationMode();
}
