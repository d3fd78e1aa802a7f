#pragma once
// The dialog in which the user chooses how a record is interpreted. It knows nothing of records: the
// caller gives it settings (setInterpretation), shows it, and on OK reads them back (getInterpretation).
// The research pages and panels are hidden outside the research mode, but every control is loaded and
// written back all the same, so that hidden settings come back as they went in.

#include "foundation/ui/ujarnform.h"
#include "record/uobjects_interpretation.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class QWidget;
class TJarnCheckListBox;
class TNumericEdit;

class TfInterpretationMode : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfInterpretationMode(QWidget *parent = nullptr);

    // Copies the settings into the dialog's own and shows them in every control, hidden ones included.
    void setInterpretation(const TInterpretationReadOnly &settings);
    // QDialog::Accepted for OK.
    int ShowModal() { return exec(); }
    // Writes the controls into the dialog's own settings and copies them, work exposures included, into
    // the given settings. Only after OK.
    void getInterpretation(TInterpretation &settings);

    QTabWidget *PageControl1;
    QWidget *tsInterpretation;
    QWidget *tsResearch;
    QWidget *tsResearch2;
    QWidget *tsmeasures;
    QWidget *ptopmargin;
    QWidget *padvancedmode;
    QWidget *pbasicmode;
    QWidget *padvancedmode2;
    QWidget *pbasicmode2;

    QComboBox *cbReadingTypes;
    QCheckBox *cbLinear;
    QCheckBox *cbExcludeReadings;
    QCheckBox *cbExcludeRanges;
    QCheckBox *cbDay;
    QCheckBox *cb252;
    TJarnCheckListBox *clbWorkExposures;

    QCheckBox *cbWakeBed;
    QCheckBox *cbreadingsperday;
    TNumericEdit *neReadingsPerDay;
    QCheckBox *cbCurbReadings;
    TNumericEdit *neCurbReadingsAt;
    QCheckBox *cblefttrimlongoffs;
    TNumericEdit *neLeftTrimLongOffsAt;
    TNumericEdit *neLongOffLength;
    QCheckBox *cbCurbLongRest;
    TNumericEdit *neCurbLongRestAt;
    QCheckBox *cbcurbrestdays;
    TNumericEdit *necurbrestdaysat;
    QCheckBox *cbcurblongwork;
    TNumericEdit *neCurbLongWorkAt;
    QCheckBox *cbcurbworkdays;
    TNumericEdit *necurbworkdaysat;

    QCheckBox *cbcurblongdayshift;
    TNumericEdit *necurblongdayshiftat;
    QCheckBox *cbcurblongafternoonshift;
    TNumericEdit *necurblongafternoonshiftat;
    QCheckBox *cbcurblongnightshift;
    TNumericEdit *necurblongnightshiftat;
    QCheckBox *cbCurbReadingsRandomly;
    TNumericEdit *neCurbReadingsRandomlyAt;
    QCheckBox *cbleftcurblongrest;
    TNumericEdit *neLeftCurbLongRestAt;
    QCheckBox *cbleftcurblongwork;
    TNumericEdit *neLeftCurbLongWorkAt;
    QCheckBox *cbrandomerrorabsolute;
    TNumericEdit *nerandomerrorabsolutelowerrange;
    TNumericEdit *nerandomerrorabsoluteupperrange;
    TNumericEdit *nerandomerrorabsolutesteps;

    TJarnCheckListBox *clbMeasures;

    QPushButton *OK;
    QPushButton *Cancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Arranges the pages and panels for the user-interface mode, then shows the first page with the
    // focus on OK.
    void FormShow();
    QWidget *MakeInterpretationPage();
    QWidget *MakeResearchPage();
    QWidget *MakeResearch2Page();
    QWidget *MakeMeasuresPage();

    // A check box with its limit edit, and the limit edit alone.
    struct TLimit
    {
        QCheckBox *Box;
        TNumericEdit *Edit;
        bool (TInterpretationReadOnly::*Get)() const;
        int32_t (TInterpretationReadOnly::*GetAt)() const;
        void (TInterpretation::*Set)(bool);
        void (TInterpretation::*SetAt)(int32_t);
    };
    QList<TLimit> Limits() const;

    TInterpretationContainer FInterpretation;
};
