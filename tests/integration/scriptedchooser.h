#pragma once
// A patient chooser that answers from a script and keeps what it was asked; registered while it lives.

#include "integration/choosepatients.h"

class TScriptedChooser : public IChoosePatients
{
public:
    explicit TScriptedChooser(std::optional<QStringList> answer) : FAnswer(std::move(answer))
    {
        ChoosePatientsPoint.Plug(this);
    }
    ~TScriptedChooser() override { ChoosePatientsPoint.Plug(nullptr); }
    TScriptedChooser(const TScriptedChooser &) = delete;
    TScriptedChooser &operator=(const TScriptedChooser &) = delete;

    std::optional<QStringList> ChoosePatients(const QString &caption, const QString &title,
                                              const QStringList &names) override
    {
        Asked << caption << title << names;
        return FAnswer;
    }

    QStringList Asked;

private:
    std::optional<QStringList> FAnswer;
};
