/*
 * Copies an agent's fields into the controls of a modal dialog and writes them back only when OK
 * is pressed. EditAgent takes a cached form and calls ShowModal, which points fagent at the
 * caller's container while exec() runs; OkClick edits through that pointer and then accepts.
 * Cancel leaves the container as it was, because Editable() is called from OkClick alone.
 */
#include "shell/ui/ufeditagent.h"

#include "foundation/helppages.h"
#include "record/uobjects_agents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int AgentHelpPage = 4512;

// The IgE texts in the order of T3S.
const QString IgETexts[] = {QStringLiteral("Not done"), QStringLiteral("Positive"),
                            QStringLiteral("Negative")};

} // namespace

Tfeditagent::Tfeditagent(QWidget *parent)
    : TJarnForm(parent), edtAgent(new QLineEdit),
      cbconfirmed(new QCheckBox(QStringLiteral("Confirmed as the cause of occupational asthma?"))),
      cbIge(new QComboBox), cbChallenge(new QComboBox), btnOk(new QPushButton(QStringLiteral("&Ok"))),
      btnCancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Agent"));
    edtAgent->setObjectName(QStringLiteral("edtAgent"));
    cbIge->setObjectName(QStringLiteral("cbIge"));
    cbChallenge->setObjectName(QStringLiteral("cbChallenge"));
    // An item's index is its T3S value, which ShowModal and OkClick rely on when they convert
    // without a lookup.
    for (const QString &text : IgETexts)
        cbIge->addItem(text);
    QStringList results;
    ChallengeResultsToStrings(results);
    cbChallenge->addItems(results);
    setHelpUrl(HelpPageUrl(AgentHelpPage));

    auto *fields = new QFormLayout;
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->addRow(QStringLiteral("Agent Name"), edtAgent);
    fields->addRow(cbconfirmed);
    fields->addRow(QStringLiteral("Specific IgE to the agent?"), cbIge);
    fields->addRow(QStringLiteral("Specific inhalation challenge to the agent?"), cbChallenge);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &Tfeditagent::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    QHBoxLayout *buttons = CreateButtonRow({btnOk, btnCancel});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(480, 160);
}

int Tfeditagent::ShowModal(TTelvoAgentContainer &agent)
{
    fagent = &agent;
    const TTelvoAgentReadOnly &shown = *agent.Locked();
    edtAgent->setText(shown.Agent());
    cbconfirmed->setChecked(shown.Confirmed());
    cbIge->setCurrentIndex(shown.IgEResult());
    // The challenge result goes by text in both directions, so ChallengeResultToString has to give
    // one of the texts listed in the constructor.
    cbChallenge->setCurrentText(ChallengeResultToString(shown.ChallengeResult()));
    edtAgent->setFocus();
    const int result = exec();
    // Cleared so that the form, which is cached, keeps no pointer to a container the caller may
    // since have destroyed.
    fagent = nullptr;
    return result;
}

void Tfeditagent::OkClick()
{
    TTelvoAgent &agent = *fagent->Editable();
    agent.setAgent(edtAgent->text());
    agent.setConfirmed(cbconfirmed->isChecked());
    // With nothing selected the index is -1; it becomes 0, the first item, "Not done".
    agent.setIgEResult(T3S(std::max(0, cbIge->currentIndex())));
    agent.setChallengeResult(StringToChallengeResult(cbChallenge->currentText()));
    accept();
}

bool EditAgent(TTelvoAgentContainer &agent)
{
    TCachedForm<Tfeditagent> form = TJarnForm::CreateForm<Tfeditagent>();
    return form->ShowModal(agent) == QDialog::Accepted;
}
