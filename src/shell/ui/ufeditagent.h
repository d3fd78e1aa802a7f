#pragma once
// The "Agent" dialog: an agent's name, whether it is confirmed as the cause of occupational asthma, and
// the results of the specific IgE and inhalation challenge tests.

#include "foundation/ui/ujarnform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TTelvoAgentContainer;

class Tfeditagent : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfeditagent(QWidget *parent = nullptr);

    // Shows the agent; on OK writes the controls into it. QDialog::Accepted for OK.
    int ShowModal(TTelvoAgentContainer &agent);

    QLineEdit *edtAgent;
    QCheckBox *cbconfirmed;
    QComboBox *cbIge;
    QComboBox *cbChallenge;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    void OkClick();

    TTelvoAgentContainer *fagent = nullptr;
};

// Shows the agent dialog for the agent; true when the user confirmed with OK.
bool EditAgent(TTelvoAgentContainer &agent);
