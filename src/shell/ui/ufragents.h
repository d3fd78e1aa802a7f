#pragma once
// The agents frame of the header dialogs: the agents of a record in a list with their confirmation,
// IgE and challenge results, and Add, Edit and Remove. It edits the owner's agent list in place.

#include <QFrame>

class QAction;
class QTreeWidget;
class TTelvoAgentListContainer;
class TTelvoAgentListReadOnly;

class TfrAgents : public QFrame
{
    Q_OBJECT

public:
    explicit TfrAgents(QWidget *parent = nullptr);

    // The list edited, owned by the caller; the frame refills from it.
    void setAgents(TTelvoAgentListContainer *agents);
    TTelvoAgentListContainer *Agents() const { return FAgents; }
    void UpdateAgents();
    // Adds a copy of every agent whose name the list does not hold yet, then refills.
    void AddAgents(const TTelvoAgentListReadOnly &agents);

    QTreeWidget *lvagents;
    QAction *actnAddNewAgent;
    QAction *actnRenameAgent;
    QAction *actnDeleteAgent;

private:
    void AddNewAgent();
    void RenameAgent();
    void DeleteAgent();
    void UpdateActions();
    // The index in the list of the selected row's agent; -1 without a selection.
    int SelectedAgent() const;

    TTelvoAgentListContainer *FAgents = nullptr;
};
