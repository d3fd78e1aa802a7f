#pragma once
// Questions answered Yes, No or Cancel, with an "All" box that makes the answer hold for every later
// question of the same kind while a batch holds the store of remembered answers.

#include "foundation/constants.h"

#include <QString>

#include <map>
#include <memory>

class TAllChoices;

// The remembered answer to one kind of question.
class TAllChoice
{
public:
    TAllChoice(const QString &id, TAllChoices *parent);

    const QString &Id() const { return FId; }
    // An "all" answer has been given.
    bool AllChoiceMade() const { return FAllChoiceMade; }
    // The last answer given.
    TDialogReturnType AllChoice() const { return FAllChoice; }
    // An "all" answer is remembered; Cancel with "All" also cancels the whole batch.
    void setAllChoice(TDialogReturnType choice);

private:
    QString FId;
    bool FAllChoiceMade = false;
    TDialogReturnType FAllChoice = rtYes;
    TAllChoices *FParent;
};

// The store of remembered answers. There is one at a time, shared by whoever holds it: answers are
// remembered exactly as long as some holder keeps it, so a batch that holds it from start to end
// makes "all" answers last for the batch, and a single question forgets its answer when it returns.
class TAllChoices
{
public:
    // The store in use, or a new one when nobody holds one.
    static std::shared_ptr<TAllChoices> Hold();

    // The answer of the question identifier (letter case ignored), added when missing.
    TAllChoice &getAllChoice(const QString &identifier);
    void removeAllChoice(const QString &identifier);
    // Some question was answered Cancel with "All".
    bool CancelAll() const { return FCancelAll; }

private:
    friend class TAllChoice;
    TAllChoices() = default;

    struct TIgnoreCaseLess
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };
    std::map<QString, std::unique_ptr<TAllChoice>, TIgnoreCaseLess> FList;
    bool FCancelAll = false;
};

// What the question shows.
struct TYesNoCancelAllQuestion
{
    QString Text;
    // The answer preselected; an "all" answer ticks the box.
    TDialogReturnType Initial = rtYes;
    // Empty keeps the dialog's own caption.
    QString Title;
    // The "All" box can be ticked.
    bool EnableAll = false;
    bool EnableCancel = true;
    // Cancel may be given together with "All".
    bool EnableCancelAll = true;

    bool CancelEnabled(bool allTicked) const { return EnableCancel && (!allTicked || EnableCancelAll); }
};

// Shows the question to the user; the dialog implements it, tests answer it.
class IYesNoCancelAllQuestion
{
public:
    virtual ~IYesNoCancelAllQuestion() = default;
    // The button pressed, as its "all" form when the box was ticked.
    virtual TDialogReturnType Ask(const TYesNoCancelAllQuestion &question) = 0;
};

// Asks the question unless an "all" answer is remembered for the identifier; remembers the answer
// under the identifier while the store is held. Answers rtYes, rtNo or rtCancel. Without an
// identifier nothing is remembered and the "All" box stays off.
TDialogReturnType AskYesNoCancelAll(IYesNoCancelAllQuestion &asker, const QString &text,
                                    TDialogReturnType initial, const QString &allChoiceIdentifier,
                                    const QString &title, bool allowCancelAll, bool allowCancel);
