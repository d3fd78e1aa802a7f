#pragma once
// What the database conversions' tests share: a database written by hand as a folder of tables in
// mdb-export's form, a chooser answering from a script, and a wait bar that counts.

#include "foundation/mainformservices.h"
#include "foundation/waitbar.h"
#include "integration/choosepatients.h"
#include "integration/utablesource.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TDatabaseFolder
{
public:
    // The table's text: the heading line, then one line per row.
    void Table(const QString &name, const QStringList &lines)
    {
        QFile file(FFolder.filePath(name + QStringLiteral(".csv")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    QString Path() const { return FFolder.path(); }
    TCSVFolderTableSource Source() const { return TCSVFolderTableSource(FFolder.path()); }

private:
    QTemporaryDir FFolder;
};

// Answers every choice from its script: the names to leave unticked, or Cancel; keeps what it was asked.
class TAnsweringChooser : public IChoosePatients
{
public:
    TAnsweringChooser() { ChoosePatientsPoint.Plug(this); }
    ~TAnsweringChooser() override { ChoosePatientsPoint.Plug(nullptr); }
    TAnsweringChooser(const TAnsweringChooser &) = delete;
    TAnsweringChooser &operator=(const TAnsweringChooser &) = delete;

    std::optional<QStringList> ChoosePatients(const QString &caption, const QString &title,
                                              const QStringList &names) override
    {
        Caption = caption;
        Title = title;
        Names = names;
        ++Asked;
        if (Cancel)
            return std::nullopt;
        QStringList ticked;
        for (const QString &name : names)
            if (!Untick.contains(name))
                ticked << name;
        return ticked;
    }

    QStringList Untick;
    bool Cancel = false;
    QString Caption, Title;
    QStringList Names;
    int Asked = 0;
};

// The main window's wait bar, counting its steps.
class TCountingWaitBar : public IWaitBar, public IMainForm
{
public:
    TCountingWaitBar() { MainFormPoint.Plug(this); }
    ~TCountingWaitBar() override { MainFormPoint.Plug(nullptr); }
    TCountingWaitBar(const TCountingWaitBar &) = delete;
    TCountingWaitBar &operator=(const TCountingWaitBar &) = delete;

    void StartWait(int, int max, TJarnThread *, bool, bool) override
    {
        Max = max;
        Running = true;
    }
    void StepIt() override { ++Steps; }
    void EndWait() override { Running = false; }
    bool Cancelled() const override { return false; }
    void SetHint(const QString &) override {}
    IWaitBar *getSingleWaitBar() override { return this; }
    void SetEnabled(bool) override {}

    int Max = -1;
    int Steps = 0;
    bool Running = false;
};
