#pragma once
// Enters one name and value pair of a record's supplemental information. The name box offers the names
// of the pick lists; the value box offers the values of the pick list of the typed name, and takes only
// them when that list restricts entry.

#include "foundation/ui/ujarnform.h"

class QComboBox;
class QPushButton;
class TJarnStringListReadOnly;
class TKeyNameValuesList;

class TfSupplementalInfo : public TJarnForm
{
    Q_OBJECT

public:
    explicit TfSupplementalInfo(QWidget *parent = nullptr);

    QString InfoName() const;
    // Also the name the dialog was opened with, which OK accepts although it is present.
    void setInfoName(const QString &name);
    QString InfoValue() const;
    void setInfoValue(const QString &value);

    int ShowModal() { return exec(); }

    // The pairs already entered, whose names OK refuses; not owned.
    const TJarnStringListReadOnly *FNameStrings = nullptr;
    // Not owned.
    const TKeyNameValuesList *FPickLists = nullptr;

    QComboBox *cbName;
    QComboBox *cbValue;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void edtNameExit();
    void btnOKClick();
    // The value box takes any text again, keeping the text it shows.
    void AllowFreeText();
    bool NamePresent(const QString &name) const;

    QString FStartName;
};
