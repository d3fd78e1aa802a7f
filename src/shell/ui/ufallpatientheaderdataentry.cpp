/*
 * Reworks the finished dialog of one record into the one for many, all in the constructor: the
 * base class has built and filled the controls by then, and this code rewords, clears, hides and
 * recolours them. It depends on the base dialog's label texts and on its choice lists being full
 * already, because the mixture's entry has to come last.
 */
#include "shell/ui/ufallpatientheaderdataentry.h"

#include "foundation/telvoconstants.h"
#include "foundation/ui/integeredit.h"
#include "foundation/ui/multilinecombobox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// For the lists whose extra entry is not worded by one of the ToString functions.
const QString VariousText = QStringLiteral("Various");

// The labels of the base dialog and their wording here.
const QHash<QString, QString> &SetLabels()
{
    // Keys must match the base dialog's label texts to the letter, "&" included, so a label
    // reworded there needs its key changed here. The table is built at the first call and kept.
    static const QHash<QString, QString> labels{{"First &Name", "Set First &Name"},
                                                {"Patient &ID", "Set Patient &ID"},
                                                {"Date of Birth", "Set Date of Birth"},
                                                {"Middle Names", "Set Middle Names"},
                                                {"Family Name", "Set Family Name"},
                                                {"Age", "Set Age"},
                                                {"Height (m)", "Set Height (m)"},
                                                {"Race", "Set Race"},
                                                {"Sex", "Set Sex"},
                                                {"Treatments", "Set Treatments"},
                                                {"Meter &Type", "Set Meter &Type"},
                                                {"&Meter Name (if Other)", "Set &Meter Name (if Other)"},
                                                {"Patient Instruction", "Set Patient Instruction"},
                                                {"Confounding factors", "Set Confounding factors"},
                                                {"Level of Exposure", "Set Level of Exposure"},
                                                {"Agents", "Set Agents"},
                                                {"Workplace", "Set Workplace"},
                                                {"Work Exposures", "Set Work Exposures"},
                                                {"Jobs", "Set Jobs"},
                                                {"Acceptable Range", "Set Acceptable Range"},
                                                {"Predicted Value", "Set Predicted Value"},
                                                {"Positive Gold Standard", "Set Positive Gold Standard"},
                                                {"Negative Gold Standard", "SetNegative Gold Standard"},
                                                {"Development Sets", "Set Development Sets"}};
    return labels;
}

// Appending leaves the indexes of the choices already there alone: in a list of 4 the new entry
// gets index 4. The drop-down is then made long enough to show all 5 without scrolling.
void AddVarious(QComboBox &box, const QString &text)
{
    box.addItem(text);
    box.setMaxVisibleItems(box.count());
}

} // namespace

TfAllPatientHeaderDataEntry::TfAllPatientHeaderDataEntry(QWidget *parent) : TfHeaderDataEntry(parent)
{
    setWindowTitle(QStringLiteral("Set All Patient Data"));
    for (QLabel *label : FFieldLabels)
        label->setText(SetLabels().value(label->text(), label->text()));
    cbHalfScale->setText(QStringLiteral("Show all graphs at half normal scale"));
    for (QLineEdit *edit : {edtFirstName, edtMiddleNames, edtFamilyName, edtMeterName, edtWorkplace})
        edit->clear();
    // The element type is spelt out so that pointers to different widget classes can share the
    // list; a control the base dialog did not make is null and passed over.
    for (QWidget *interval : std::initializer_list<QWidget *>{neLower95, neUpper95, lbl95})
        if (interval)
            interval->hide();
    // The date still shows but cannot be changed, and DateOfBirthToRecord does nothing here, so it
    // never reaches the combined header.
    dtpDOB->setEnabled(false);

    AddVarious(*cbMeterType, MeterTypeToString(omVarious));
    AddVarious(*cbRace, PredictedRaceToString(orVarious));
    AddVarious(*cbSex, VariousText);
    AddVarious(*cbConfound, ConfoundingFactorToString(cfVarious));
    AddVarious(*cbPosGS, PosGSReasonToString(pgsVarious));
    AddVarious(*cbNegGS, NegGSReasonToString(ngsVarious));
    AddVarious(*cbInstruction, VariousText);
    AddVarious(*cbExposures, VariousText);

    // Red around the pages and red words on them, which stay on the usual background to be read.
    QPalette outside = palette();
    // Read before the window turns red, as the pages need the usual colour back.
    const QColor pageColour = outside.color(QPalette::Window);
    outside.setColor(QPalette::Window, Qt::red);
    setPalette(outside);
    setAutoFillBackground(true);
    // The tabs inherit the red background from the dialog, so their palette has to set Window back
    // as well as make the words red. The pages inherit in turn from the tabs.
    QPalette pages = pcData->palette();
    pages.setColor(QPalette::Window, pageColour);
    pages.setColor(QPalette::WindowText, Qt::red);
    pcData->setPalette(pages);
}
