#pragma once
// The base of every dialog. Dialogs are taken from the form cache with CreateForm and handed back when
// the returned pointer goes (FreeForm), also when an exception passes; so a dialog sets itself up for
// each use in FormCreate, not in its constructor.

#include "foundation/ui/formcaching.h"
#include "foundation/uiknowsobject.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QString>

#include <initializer_list>
#include <memory>

class QAction;
class QPushButton;

class TJarnForm;

struct TFreeForm
{
    void operator()(TJarnForm *form) const;
};

// A dialog lent by the cache; it goes back to the cache when the pointer goes.
template <typename Form> using TCachedForm = std::unique_ptr<Form, TFreeForm>;

// Opens a help page in the browser; only web addresses (http and https) are opened. A help topic while
// the installation has no help site is named, with `title` (the window that asked), in the
// message-and-link dialog instead. False for any other address, and false with a message naming the
// address when no browser opens it.
bool OpenHelpAddress(const QString &url, const QString &title = QString());

class TJarnForm : public QDialog, public IKnowsObject
{
    Q_OBJECT

public:
    explicit TJarnForm(QWidget *parent = nullptr);

    // A form of exactly the class Form from the cache, set up by its FormCreate.
    template <typename Form> static TCachedForm<Form> CreateForm();
    // Hides the form and hands it back to the cache, which may free it: the form is not used after.
    void FreeForm();

    // The dialog's help page. F1 and the Help button open it; both are there only when there is one.
    const QString &HelpUrl() const { return FHelpUrl; }
    void setHelpUrl(const QString &url);
    QAction *helpaction() const { return actnHelp; }
    virtual void HelpClick();

    // Disables the form and shows the busy cursor until EndBusy; brackets nest.
    void BeginBusy();
    void EndBusy();

protected:
    // Runs each time the cache hands the form out, new or reused.
    virtual void FormCreate() {}
    // A Help button that runs the help action and shows only while the form has a help page.
    QPushButton *CreateHelpButton();
    // The row of buttons under a form: the buttons at the right, in order, then the Help button.
    QHBoxLayout *CreateButtonRow(std::initializer_list<QPushButton *> buttons);
    // Lays the form out as the content above a row of one default button, which accepts the form, and
    // the Help button.
    void LayOutWithCloseButton(QWidget *content, const QString &caption);

private:
    QAction *actnHelp;
    QString FHelpUrl;
    int FBusyCount = 0;
};

template <typename Form> TCachedForm<Form> TJarnForm::CreateForm()
{
    static_assert(std::is_base_of_v<TJarnForm, Form>);
    TJarnForm *form =
        FormCache().CreateForm(typeid(Form), [] { return std::unique_ptr<TJarnForm>(new Form); });
    TCachedForm<Form> lent(static_cast<Form *>(form));
    form->FormCreate();
    return lent;
}
