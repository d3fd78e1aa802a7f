#pragma once
// The open-from-server dialog ("Open file(s)"): the user picks the server records to open. The names
// live only in the patient-details file, so every search but "Mine" runs over that file's records on this
// computer; "Mine" asks the server which records the user has worked on and names them from the file.
// The dialog hands back copies of the chosen records' details; the caller opens them.
//
// Simple mode lists every record of the file. Advanced mode searches by patient ID, name, company, date
// range or a list of patient IDs, or asks the server; each search fills the hidden staging list, whose
// rows the list mode then combines into the advanced list.

#include "foundation/ui/ujarnform.h"
#include "server/ui/ufrinternetlist.h"
#include "server/upersonaldetailsobjects.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class TDateEdit;
class TfrInternetRecordList;

class Tfopeninternet : public TJarnForm
{
    Q_OBJECT

public:
    enum TDialogMode
    {
        dmSimple,
        dmAdvanced
    };

    explicit Tfopeninternet(QWidget *parent = nullptr);

    TDialogMode DialogMode() const { return FDialogMode; }
    // The chosen records' details, in row order, from the last "Open"; the dialog's until the next.
    const TInternetPersonalDetailsList &GetPersonalDetails() const { return FPersonalDetails; }

    QWidget *psimple;
    QLabel *lsimple;
    TfrInternetRecordList *frRecordsSimple;
    QWidget *padvanced;
    QTabWidget *pcSearch;
    QLineEdit *edtPID;
    QLineEdit *edtFirstName;
    QLineEdit *edtFamilyName;
    QLineEdit *edtCompany;
    TDateEdit *dtpFrom;
    TDateEdit *dtpTo;
    // Say why the typed text of either date is taken for no date.
    QLabel *lblFromNotADate;
    QLabel *lblToNotADate;
    QPlainTextEdit *mpidlist;
    QRadioButton *rbNewList;
    QRadioButton *rbAddList;
    QRadioButton *rbAndList;
    QRadioButton *rbAndNotList;
    TfrInternetRecordList *frRecords;
    // The frame of the current mode.
    TfrInternetRecordList *frRecordsCurrent;
    // The staging list of a search.
    TInternetListView *lvNew;

    QAction *actnSearchByID;
    QAction *actnSearchByName;
    QAction *actnSearchByCompany;
    QAction *actnSearchByDate;
    QAction *actnpidlist;
    QAction *actnSearchByUserID;
    QAction *actnOpen;
    QAction *actnAdvancedMode;
    QPushButton *bOpen;
    QPushButton *btnCancel;
    QPushButton *bMode;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Widens the dialog, up to the screen's width, when the frame's columns need more room than its list
    // has.
    void WidenForColumns(const TfrInternetRecordList &frame);
    QWidget *SearchPage(const QString &label, QWidget *inputs, QAction *action);
    QWidget *CreateSimplePanel();
    QWidget *CreateAdvancedPanel();
    QWidget *CreateListModePanel();
    void CreateActions();
    void SetUpFrame(TfrInternetRecordList &frame);
    void UpdateActions();

    void SearchLocal(const TInternetDetailsFilter &filter);
    void actnSearchByIDExecute();
    void actnSearchByNameExecute();
    void actnSearchByCompanyExecute();
    void actnSearchByDateExecute();
    void actnpidlistExecute();
    void actnSearchByUserIDExecute();
    void actnOpenExecute();
    void actnAdvancedModeExecute();
    // Moves the staging rows into the advanced list by the list mode and sorts it; the staging list is
    // empty afterwards.
    void CombineStagingList();

    TDialogMode FDialogMode = dmSimple;
    TInternetPersonalDetailsList FPersonalDetails;
};
