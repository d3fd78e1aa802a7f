/*
 * Limits typing through a validator that reads a movable length, FAllowed, which loading a long
 * text raises and shortening it lowers again, though never below FMaxTyped.
 */
#include "shell/ui/typinglimitededit.h"

#include <QValidator>

#include <algorithm>

namespace {

class TLengthValidator : public QValidator
{
public:
    explicit TLengthValidator(TTypingLimitedEdit *edit) : QValidator(edit), FEdit(edit) {}

    State validate(QString &input, int &) const override
    {
        return input.size() <= FEdit->Allowed() ? Acceptable : Invalid;
    }

private:
    TTypingLimitedEdit *FEdit;
};

} // namespace

TTypingLimitedEdit::TTypingLimitedEdit(int maxTyped, QWidget *parent)
    : QLineEdit(parent), FMaxTyped(maxTyped), FAllowed(maxTyped)
{
    setValidator(new TLengthValidator(this));
    // What the user deleted of a long text cannot be typed back beyond the limit.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        // With a limit of 10 and 15 characters loaded, cutting down to 12 gives 12, and down to 8
        // gives 10.
        FAllowed = std::max(FMaxTyped, std::min(FAllowed, int(text.size())));
    });
}

void TTypingLimitedEdit::setLoadedText(const QString &text)
{
    // Set before setText, since the validator and the textChanged handler read it during that
    // call.
    FAllowed = std::max(FMaxTyped, int(text.size()));
    setText(text);
}
