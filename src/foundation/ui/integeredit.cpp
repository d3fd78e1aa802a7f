/*
 * A line edit whose text is the only store of its number: the getters parse it each time and the
 * setters write it through printf formats. FMode chooses both the characters that may be typed and
 * the methods behind Value and setValue. While focus is not allowed, mouse presses become signals
 * instead of editing.
 */
#include "foundation/ui/integeredit.h"

#include <QLocale>
#include <QMouseEvent>
#include <QValidator>

#include <cmath>

namespace {

// Refuses a typed or pasted text with any character that may not be typed; a paste is never cut down,
// since "1,5" read as "15" would be a different number.
class TNumericValidator : public QValidator
{
public:
    explicit TNumericValidator(TNumericEdit *edit) : QValidator(edit), FEdit(edit) {}

    State validate(QString &input, int &) const override
    {
        return FEdit->IsAllowedText(input) ? Acceptable : Invalid;
    }

private:
    TNumericEdit *FEdit;
};

} // namespace

TNumericEdit::TNumericEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new TNumericValidator(this));
}

bool TNumericEdit::IsAllowedText(const QString &text) const
{
    for (const QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) &&
            !(FMode == neetFloat && c == QLatin1Char('.')))
            return false;
    // Empty text passes too, so the box can be cleared; it then reads as 0.
    return true;
}

int TNumericEdit::IntegerValue() const
{
    bool converted = false;
    // The C locale keeps the result the same whatever the user's settings; text beyond the range
    // of int, such as 2147483648, gives 0.
    const int value = QLocale::c().toInt(text().trimmed(), &converted);
    return converted ? value : 0;
}

void TNumericEdit::setIntegerValue(int value)
{
    // Text that already reads as the value stays as typed: "007" is kept for 7. Zero is written
    // regardless, since empty or unreadable text reads as 0 as well.
    if (value != IntegerValue() || value == 0)
        setText(QString::asprintf(IntegerFormat.toLatin1().constData(), value));
}

double TNumericEdit::FloatValue() const
{
    bool converted = false;
    const double value = QLocale::c().toDouble(text().trimmed(), &converted);
    return converted && std::isfinite(value) ? value : 0;
}

void TNumericEdit::setFloatValue(double value)
{
    if (value != FloatValue() || value == 0)
        setText(QString::asprintf(FloatFormat.toLatin1().constData(), value));
}

double TNumericEdit::Value() const
{
    return FMode == neetFloat ? FloatValue() : IntegerValue();
}

void TNumericEdit::setValue(double value)
{
    if (FMode == neetFloat)
        setFloatValue(value);
    else
        setIntegerValue(int(std::trunc(value)));
}

void TNumericEdit::setAllowFocus(bool allow)
{
    // Without this return, a second call with false would save the arrow as the cursor to restore
    // later.
    if (allow == FAllowFocus)
        return;
    FAllowFocus = allow;
    if (allow) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(FCursorWhenAllowed);
    } else {
        FCursorWhenAllowed = cursor();
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
}

void TNumericEdit::mousePressEvent(QMouseEvent *event)
{
    if (FAllowFocus) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    emit MouseDown(event->button(), event->position().toPoint());
    emit Clicked();
}
