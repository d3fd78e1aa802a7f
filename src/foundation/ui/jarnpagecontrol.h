#pragma once
// Shows one of several named panels of a form and hides the others, as a page control without tabs.
// The panels are the form's widgets of those object names.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

class TJarnPageControl : public QObject
{
    Q_OBJECT

public:
    // The form whose panels are shown; it owns the control.
    explicit TJarnPageControl(QWidget *form);

    // Copies the names and sets the index to 0 without showing anything.
    const QStringList &PanelsList() const { return FPanelsList; }
    void setPanelsList(const QStringList &names);

    int PageIndex() const { return FPageIndex; }
    // Shows, enables and raises the panel of the index and hides and disables the others. Without names
    // the index becomes 0. Raises Exception "Page Index out of bounds: " + index outside the names, and
    // "Invalid name for panel ot different owner: " + name for a name the form has no widget of.
    void setPageIndex(int index);
    // The name of the shown panel; raises Exception "Page index out of bounds" outside the names.
    QString CurrentPage() const;
    // Raises Exception "There is no panel with this name in this control: " + name for a name not listed.
    void setCurrentPage(const QString &name);

signals:
    void PageChanged();

private:
    QWidget *Panel(const QString &name) const;

    QPointer<QWidget> FForm;
    QStringList FPanelsList;
    int FPageIndex = 0;
};
