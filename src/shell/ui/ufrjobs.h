#pragma once
// The jobs frame of the header dialogs: the patient's jobs in a check list, ticked where the patient is
// exposed, with Add, Rename and Remove. The check list is written back into the job list by getJobs.

#include <QFrame>

class QAction;
class TJarnCheckListBox;
class TJarnStringList;
class TJarnStringListReadOnly;

class TfrJobs : public QFrame
{
    Q_OBJECT

public:
    explicit TfrJobs(QWidget *parent = nullptr);

    // The job list of the record edited (each job's object its exposed flag); the frame refills from it.
    void setJobs(TJarnStringList *jobs);
    TJarnStringList *Jobs() const { return FJobs; }
    void UpdateJobs();
    // Adds each job not listed yet, ticked by its flag.
    void AddJobs(const TJarnStringListReadOnly &jobs);
    // A new text is added ticked; a listed one is refused with a message.
    void AddJob(const QString &text);
    // The job list takes the check list's texts and ticks; nothing changes where they agree already.
    void getJobs();

    TJarnCheckListBox *clbJobs;
    QAction *actnDeleteJob;
    QAction *actnRenameJob;
    QAction *actnAddJobEPR;
    QAction *actnAddJob;

private:
    void AddJobClick();
    void AddJobEPRClick();
    void RenameJob();
    void DeleteJob();
    void UpdateActions();

    TJarnStringList *FJobs = nullptr;
};

// '"Job "<text>" has already been entered.'
QString JobAlreadyEnteredMessage(const QString &text);
