#pragma once
// "Open Record from EPR": finds records in the EPR's main table by patient, name, missing opinion, file,
// company, dates, lists of patient ids or files, development set and gold standards, narrows the list by
// opening each record file and testing its readings, and hands back the chosen records' EPR ids and
// file names. The list survives between searches within one showing, which is what makes the list modes
// and the filters work; it is emptied on every show.

#include "foundation/ui/ujarnform.h"
#include "integration/eprdialogstatements.h"
#include "integration/eprfilesearch.h"
#include "integration/ufopenepr_filters.h"
#include "integration/ufopenepr_search.h"

#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class TDateEdit;
class TJarnCheckListBox;
class TMultiLineComboBox;
class TNumericEdit;

class TfOpenEPRRecord : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfOpenEPRRecord(QWidget *parent = nullptr);

    // OK after "Open" (or a double click on a row while "Open" is enabled), Cancel otherwise.
    int ShowModal();
    // What "Open" chose, in list order.
    const QList<int> &RecordIDs() const { return FRecordIDs; }
    const QStringList &Filenames() const { return FFilenames; }
    // Runs the file-name search for the stub and chooses every row it finds, without showing the dialog.
    void searchforfilestub(const QString &stub);

    // The list as it stands, row for row with lvPatients.
    const TEPRSearchList &Rows() const { return FList; }
    // Runs the enabled actions again; the view does so whenever its inputs change.
    void UpdateActions();

    QTabWidget *pcSearch;
    QLineEdit *edtPID;
    QLineEdit *edtFirstName;
    QLineEdit *edtFamilyName;
    QLineEdit *edtTDF;
    QPlainTextEdit *mtdflist;
    QLineEdit *edtCompany;
    TDateEdit *dtpFrom;
    TDateEdit *dtpTo;
    // Say why the typed text of either date is taken for no date.
    QLabel *lblFromNotADate;
    QLabel *lblToNotADate;
    QPlainTextEdit *mpidlist;
    QComboBox *cbDevSet;
    TMultiLineComboBox *cbPositiveGoldStandard;
    TMultiLineComboBox *cbNegativeGoldStandard;
    TJarnCheckListBox *clbReadingTypes;
    TNumericEdit *neNumReadings;
    // Rest, day, afternoon and night.
    std::array<TNumericEdit *, 4> neShiftDays;
    std::array<QCheckBox *, 4> cbConsecutive;
    // Work, day, afternoon and night.
    std::array<QCheckBox *, 4> cbWakingDifference;
    std::array<TNumericEdit *, 4> neWakingDifference;

    QGroupBox *pfilter;
    QRadioButton *rbNewList;
    QRadioButton *rbAddList;
    QRadioButton *rbAndList;
    QRadioButton *rbAndNotList;
    QWidget *pfilterexplanation;
    QProgressBar *pbProgress;
    QTreeWidget *lvPatients;

    QAction *actnSearchByID;
    QAction *actnSearchByName;
    QAction *actnAwaitingOpinion;
    QAction *actnSearchByFilename;
    QAction *actnTDFList;
    QAction *actnSearchByCompany;
    QAction *actnSearchByDate;
    QAction *actnpidlist;
    QAction *actndevset;
    QAction *actnSearchByGoldStandard;
    QAction *actnFilterReadingType;
    QAction *actnFilterNumReadings;
    QAction *actnFilterByShift;
    QAction *actnFilterByWorkRestWakingTimeDifferent;
    QAction *actnOpen;
    QPushButton *btnOpen;
    QPushButton *btnCancel;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *AddPage(const QString &caption, const QString &title, QAction *action, QLayout *inputs,
                     bool filter = false);
    void MakePages();
    QAction *MakeAction(const QString &name, void (TfOpenEPRRecord::*run)());

    TEPRListMode ChosenListMode() const;
    // Runs one search statement into the list, by the mode (the radio buttons' when none is given), with
    // the dialog disabled meanwhile; a database that fails is reported and leaves the dialog usable.
    void RunQuerySearch(const TEPRSearchPart &where, const QString &order,
                        std::optional<TEPRListMode> mode = std::nullopt);
    bool RunQueryInto(TEPRSearchList &list, const TEPRSearchPart &where, const QString &order,
                      TEPRListMode mode);
    void RunListSearch(QPlainTextEdit *memo, TEPRSearchPart (*token)(const QString &));
    void RunFilter(const TEPRRecordTest &test);
    void ShowList();
    QList<int> SelectedRows() const;
    void SortBy(int column);

    void SearchByID();
    void SearchByName();
    void AwaitingOpinion();
    void SearchByFilename();
    void TDFList();
    void SearchByCompany();
    void SearchByDate();
    void PIDList();
    void DevSet();
    void SearchByGoldStandard();
    void FilterReadingType();
    void FilterNumReadings();
    void FilterByShift();
    void FilterByWakingTimes();
    void Open();

    QStringList FFilenames;
    QList<int> FRecordIDs;
    int FSortColumn = escName;
    TDFReadingTypes FSearchReadingTypes;
    TEPRSearchList FList;
};

// The file-name search that the supplemental-information import uses, over a dialog lent by the form
// cache for each search.
class TEPRFileSearch : public IEPRFileSearch
{
public:
    bool UsingEPR() const override;
    QList<TEPRFile> SearchForFileStub(const QString &stub) override;
};
