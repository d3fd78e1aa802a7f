/*
 * Answers a question from memory when it can, otherwise asks the dialog and stores the reply. A
 * batch calls Hold first and keeps the pointer; the questions inside it then reach the same store.
 */
#include "foundation/uyesnocancelall.h"

namespace {

bool IsAllChoice(TDialogReturnType choice)
{
    return choice == rtYesAll || choice == rtNoAll || choice == rtCancelAll;
}

} // namespace

TAllChoice::TAllChoice(const QString &id, TAllChoices *parent) : FId(id), FParent(parent) {}

void TAllChoice::setAllChoice(TDialogReturnType choice)
{
    // A new entry already stands at rtYes, so a first plain Yes ends here and changes nothing.
    if (choice == FAllChoice)
        return;
    FAllChoice = choice;
    if (choice == rtCancelAll)
        FParent->FCancelAll = true;
    if (IsAllChoice(choice))
        FAllChoiceMade = true;
}

std::shared_ptr<TAllChoices> TAllChoices::Hold()
{
    // Being weak, this does not keep the store alive: once the last holder lets go, lock() gives
    // null and the next call starts with no answers.
    static std::weak_ptr<TAllChoices> current;
    std::shared_ptr<TAllChoices> store = current.lock();
    if (!store) {
        store = std::shared_ptr<TAllChoices>(new TAllChoices);
        current = store;
    }
    return store;
}

TAllChoice &TAllChoices::getAllChoice(const QString &identifier)
{
    // A new identifier first gets a null entry, filled just below.
    std::unique_ptr<TAllChoice> &choice = FList[identifier];
    if (!choice)
        choice = std::make_unique<TAllChoice>(identifier, this);
    return *choice;
}

void TAllChoices::removeAllChoice(const QString &identifier)
{
    FList.erase(identifier);
}

TDialogReturnType AskYesNoCancelAll(IYesNoCancelAllQuestion &asker, const QString &text,
                                    TDialogReturnType initial, const QString &allChoiceIdentifier,
                                    const QString &title, bool allowCancelAll, bool allowCancel)
{
    const bool remember = !allChoiceIdentifier.isEmpty();
    std::shared_ptr<TAllChoices> store;
    if (remember) {
        store = TAllChoices::Hold();
        const TAllChoice &choice = store->getAllChoice(allChoiceIdentifier);
        if (choice.AllChoiceMade()) {
            if (choice.AllChoice() == rtYesAll)
                return rtYes;
            if (choice.AllChoice() == rtNoAll)
                return rtNo;
            return rtCancel;
        }
    }
    TYesNoCancelAllQuestion question;
    question.Text = text;
    question.Initial = initial;
    question.Title = title;
    question.EnableAll = remember;
    question.EnableCancel = allowCancel;
    question.EnableCancelAll = allowCancelAll;
    const TDialogReturnType answer = asker.Ask(question);
    // Looked up again because code run while the dialog was open may have removed the entry, which
    // destroys it.
    if (remember)
        store->getAllChoice(allChoiceIdentifier).setAllChoice(answer);
    return AllChoiceToSingleChoice(answer);
}
