#pragma once
// The two questions of the data sheet's clipboard: "Insert" before a paste (whether later items move
// forward, and which kinds to paste; it keeps the choices of its last use) and "Remove" before a cut or
// a delete (whether later items move back, and which kinds go; it starts afresh each time).

#include "foundation/ui/ujarnform.h"

class QRadioButton;

// The kinds of item that the choice of either dialog takes.
struct TMDEItemKinds
{
    bool Events = true;
    bool Readings = true;
};

class TfInsertPasteSpace : public TJarnForm
{
    Q_OBJECT

public:
    TfInsertPasteSpace();
    bool MoveForward() const;
    TMDEItemKinds Kinds() const;

    QRadioButton *rbForward;
    QRadioButton *rbNoMove;
    QRadioButton *rbeventsandreadings;
    QRadioButton *rbreadings;
    QRadioButton *rbevents;

protected:
    void FormCreate() override;
    void done(int result) override;
};

class TfCutRemoveSpace : public TJarnForm
{
    Q_OBJECT

public:
    TfCutRemoveSpace();
    bool MoveBackward() const;
    TMDEItemKinds Kinds() const;

    QRadioButton *rbNoMove;
    QRadioButton *rbBackward;
    QRadioButton *rbeventsandreadings;
    QRadioButton *rbreadings;
    QRadioButton *rbevents;

protected:
    void FormCreate() override;
};
