#pragma once
// The 'Marginal "Interpretation" Decisions' window: the explanations that the day interpretation wrote
// while it turned the current record into work and rest complexes, one icon per explanation, with the
// selected one's details below. A record whose event markers are out of order shows a page that says
// so instead. Layouts keep the pictures and messages centred and the details as wide as the room left.

#include "shell/ui/ucurrentpatientmdi.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class TILImage;
class TJarnPageControl;
class TKeldraInterpretation;

class TfMarginalInterpretationDecisions : public TfCurrentSerialSpirometryRecordMDI
{
    Q_OBJECT

public:
    explicit TfMarginalInterpretationDecisions(QWidget *parent = nullptr);

    // 0: the explanations, 1: the wrong event order, 2: no marginal cases.
    int PageIndex() const;
    QListWidget *Marginals() const { return lvMarginals; }
    QPlainTextEdit *Details() const { return mDetails; }
    QLabel *SequenceLabel() const { return lblSequence; }
    QLabel *TypeLabel() const { return lblType; }
    QLabel *FromLabel() const { return lblFrom; }
    QLabel *ToLabel() const { return lblTo; }

protected:
    // The window reads a day interpretation of its own, made at once on a change: the record's figures
    // serve only its checks, and those the report already calculates in the background are shared
    // rather than made again here.
    bool CalculatesInBackground() const override { return true; }
    void RecordChangedRecheck() override;

private:
    void RefreshDecisions();
    void FillDecisions(const TKeldraInterpretation &interpretation);
    void ClearDecisions();
    void SelectionChanged();

    TJarnPageControl *cpcDisplay;
    QListWidget *lvMarginals;
    TILImage *iliWarning;
    QLabel *lblSequence;
    QLabel *lblType;
    QLabel *lblFrom;
    QLabel *lblTo;
    QPlainTextEdit *mDetails;
};

// The 32 x 32 picture of each explanation type, by type.
QList<QPixmap> ExplanationTypeImages();
