#pragma once
// The base of the main window: a main window whose centre is the MDI area of the child windows. It
// cycles through the child windows in the order it first noticed them, shows the hourglass over a
// disabled frame, and opens its help page.
//
// The active child is the MDI area's current sub-window: Qt's active sub-window is null whenever another
// top-level window (a dialog, a pop-up, another program) is active.

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

class QMdiArea;
class QMdiSubWindow;

class TJarnMDIFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit TJarnMDIFrame(QWidget *parent = nullptr);

    QMdiArea *MDIArea() const { return mdiArea; }
    // The current child window, or nullptr.
    QMdiSubWindow *ActiveChild() const;
    // The child windows in the order first noticed: closed ones dropped, new ones appended in the area's
    // creation order.
    QList<QMdiSubWindow *> MDIChildList();
    // The active child's place in that list, -1 without one.
    int ActiveChildIndex();
    // "Previous" shows the entry after the active one, wrapping from the last to the first (the first
    // when none is active); "Next" the entry before it, wrapping from the first, or from none, to the
    // last.
    void PreviousChild();
    void NextChild();
    // Brings the child to the front and activates it.
    void ShowChild(QMdiSubWindow *child);

    // Disables the frame under the hourglass until EndHourglass; they do not nest.
    void StartHourglass();
    void EndHourglass();

    const QString &HelpUrl() const { return FHelpUrl; }
    void setHelpUrl(const QString &url) { FHelpUrl = url; }
    virtual void HelpClick();
    virtual void ShowHelp();
    virtual void OpenHelpUrl();
    // The height left to the child windows.
    virtual int UsableClientHeight() const;

protected:
    QMdiArea *mdiArea;

private:
    void SyncChildList();

    QList<QPointer<QMdiSubWindow>> FMDIChildList;
    QString FHelpUrl;
    bool FHourglass = false;
};
