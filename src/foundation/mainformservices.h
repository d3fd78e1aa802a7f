#pragma once
// What the core needs of the application's main window: its hint line, a free wait bar and its
// enabled state. The shell registers its window at start-up; until then, and in tests, a null
// window stands in that shows nothing and has no wait bar.

#include "foundation/plugpoint.h"

#include <QString>

class IWaitBar;

class IMainForm
{
public:
    virtual ~IMainForm() = default;

    // The hint panel at the foot of the window shows the text in place of what it showed.
    virtual void SetHint(const QString &text) = 0;
    // Empties the hint panel while it still shows the text; a window that cannot tell empties it.
    virtual void ClearHint(const QString & /*text*/) { SetHint(QString()); }
    // The primary wait bar when it is free, else the secondary one when it is free, else nullptr.
    virtual IWaitBar *getSingleWaitBar() = 0;
    // While disabled the window takes no user input.
    virtual void SetEnabled(bool enabled) = 0;
};

// The window stays the caller's; nullptr puts the null window back.
extern TPlugPoint<IMainForm> MainFormPoint;
// The registered window, or the null one.
IMainForm &MainForm();

void SetMainFormHint(const QString &text);
// nullptr when both wait bars are busy or no window is registered: callers must cope with it.
IWaitBar *GetSingleWaitBar();

// Disables the main window (which then shows the busy cursor) for its lifetime, also when the work
// raises.
class TMainFormDisabled
{
public:
    TMainFormDisabled() { MainForm().SetEnabled(false); }
    ~TMainFormDisabled() { MainForm().SetEnabled(true); }
    TMainFormDisabled(const TMainFormDisabled &) = delete;
    TMainFormDisabled &operator=(const TMainFormDisabled &) = delete;
};
