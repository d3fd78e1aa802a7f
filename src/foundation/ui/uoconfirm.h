#pragma once
// Confirms a batch operation on a number of files.

#include "foundation/ui/ujarnform.h"

class QLabel;
class QWidget;

class TOperationConfirm : public TJarnForm
{
    Q_OBJECT

public:
    explicit TOperationConfirm(QWidget *parent = nullptr);

    // Shows the text, and "You have chosen to perform this operation on n files." when showNumber;
    // QDialog::Accepted for OK.
    int ShowModal(int numberOfFiles, bool showNumber, const QString &text);

    QLabel *DescriptionLabel;
    QLabel *NumberLabel;
    QWidget *NumberPanel;

protected:
    // The help page is for one showing only.
    void hideEvent(QHideEvent *event) override;
};
