#pragma once
// The "Work Exposure" dialog: a work exposure's description and the colour that marks it in the graphs.

#include "foundation/telvoconstants.h"
#include "foundation/ui/ujarnform.h"

class QFrame;
class QLineEdit;
class QPushButton;

class TfNewWorkExposure : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfNewWorkExposure(QWidget *parent = nullptr);

    void setData(const QString &name, TColor colour);
    QString GetExposureName() const;
    TColor GetColour() const { return FColour; }
    // QDialog::Accepted for OK.
    int ShowModal();

    QLineEdit *edtWorkExposure;
    QFrame *sColour;
    QPushButton *btnColour;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void ChooseColour();
    void ShowColour();

    TColor FColour = 0;
};
