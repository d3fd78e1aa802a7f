#pragma once
// The about box: the program's icon and title, and the twelve entries of its version block, each under
// its caption.

#include "foundation/ui/ujarnform.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;

// The version block's entries in their order: comments, company, file description, file version,
// internal name, copyright, trademarks, original file name, private build, product name, product
// version, special build.
QStringList VersionInformation();

class TAboutBox : public TJarnForm
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *imgAppIcon;
    QLabel *lblAppDescription;
    QPlainTextEdit *versiondesc;

protected:
    void FormCreate() override;
};

// The about box from the form cache, captioned "About Telvo Utilities" and shown modally.
void ShowAboutBox();
