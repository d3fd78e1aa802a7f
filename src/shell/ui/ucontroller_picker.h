#pragma once
// The picker form of the open-records controller, "Please select files ...": the records set aside on
// the left, the records in use on the right, and four buttons that move the selected or all entries
// between them. It shows the controller's lists and changes them only through the controller.

#include "foundation/ui/ujarnform.h"
#include "shell/ucontroller.h"

class QAction;
class QLabel;
class QPushButton;
class TJarnListBox;

class TfFileControllerPicker : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfFileControllerPicker(QWidget *parent = nullptr);

    // Shows the controller's lists under the title and captions.
    void setController(TFileController *controller, const QString &title, const QString &yesCaption,
                       const QString &noCaption);

    QLabel *NoLabel;
    QLabel *YesLabel;
    TJarnListBox *SrcList;
    TJarnListBox *DstList;
    QAction *actnAllLeft;
    QAction *actnOneLeft;
    QAction *actnOneRight;
    QAction *actnAllRight;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    // OK only with some record in use.
    void accept() override;

protected:
    void FormCreate() override;

private:
    // Moves the selected entries (all of them when all is set) of one side to the other; the side's
    // selection goes to its first selected index, kept within the list, and it takes the focus.
    void Move(bool toRight, bool all);
    void Delete(bool right);
    void ShowLists();
    void SetButtons();
    static void ShowList(TJarnListBox &box, const TOpenRecordList &list);

    TFileController *FController = nullptr;
};

// The picker the main window registers with the controller: the form from the form cache.
class TRecordPickerDialog : public IRecordPicker
{
public:
    bool PickRecords(TFileController &controller, const QString &title, const QString &yesCaption,
                     const QString &noCaption) override;
};
