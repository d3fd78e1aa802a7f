#include "foundation/ui/dateedit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The longest text typed into a box: d/m/yyyy, or a long locale form being corrected.
constexpr int LongestTypedDate = 40;
constexpr int TwoDigitYearsBack = 80;

// The value of a decimal digit of any script, within the Basic Multilingual Plane or beyond it
// (mathematical digits, Adlam); -1 for anything else.
int DigitValue(char32_t c)
{
    return QChar::category(c) == QChar::Number_DecimalDigit ? QChar::digitValue(c) : -1;
}

// The first character of a text, read whole where a surrogate pair holds it; 0 for an empty text.
char32_t FirstCharacter(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.at(0).unicode();
}

bool IsPartSeparator(char32_t c)
{
    return c == u'/' || c == u'.' || c == u'-';
}

} // namespace

QDate FirstDateTaken()
{
    return QDate(1900, 1, 1);
}

QDate LastDateTaken()
{
    return QDate(9999, 12, 31);
}

int YearOfTwoDigits(int twoDigits, int thisYear)
{
    const int first = thisYear - TwoDigitYearsBack;
    const int year = first - first % 100 + twoDigits;
    return year < first ? year + 100 : year;
}

QDate DateFromTypedText(const QString &text, int thisYear)
{
    // Digits of every script count as theirs; the direction marks that right-to-left locales put between
    // the parts are no part of the date.
    QString plain;
    for (const char32_t c : text.trimmed().toUcs4()) {
        if (QChar::category(c) == QChar::Other_Format)
            continue;
        const int digit = DigitValue(c);
        if (digit >= 0)
            plain += QChar(u'0' + digit);
        else
            plain += QString::fromUcs4(&c, 1);
    }
    static const QRegularExpression dayMonthYear(
        QStringLiteral("^([0-9]{1,2})[/.\\-]([0-9]{1,2})[/.\\-]([0-9]{4}|[0-9]{2})$"));
    const QRegularExpressionMatch match = dayMonthYear.match(plain);
    if (!match.hasMatch())
        return QDate();
    int year = match.captured(3).toInt();
    if (match.capturedLength(3) == 2)
        year = YearOfTwoDigits(year, thisYear);
    return QDate(year, match.captured(2).toInt(), match.captured(1).toInt());
}

TDateEdit::TDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setDateRange(FirstDateTaken(), LastDateTaken());
    setCalendarPopup(true);
    lineEdit()->installEventFilter(this);
    calendarWidget()->installEventFilter(this);
}

void TDateEdit::SetUnknownText(const QString &text)
{
    setSpecialValueText(text);
    setMinimumDate(FirstDateTaken().addDays(-1));
}

bool TDateEdit::IsUnknown() const
{
    return !specialValueText().isEmpty() && date() == minimumDate();
}

int TDateEdit::PlausibleYear()
{
    return QDate::currentDate().year() - 40;
}

void TDateEdit::DropTypedText()
{
    const QDate before = FPart >= 0 ? FPartBase : date();
    FPart = -1;
    FPartDigits.clear();
    FTyped = false;
    setDate(before);
    SetInvalid(false);
}

QSize TDateEdit::sizeHint() const
{
    const QFontMetrics metrics(fontMetrics());
    const auto width = [&metrics, this](const QDate &date) {
        return metrics.horizontalAdvance(textFromDateTime(date.startOfDay()) + u' ');
    };
    // What the spin box measured, and the widest date: every weekday, a two-digit day, every month.
    const int measured =
        std::max({width(minimumDate()), width(maximumDate()), metrics.horizontalAdvance(specialValueText())});
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            widest = std::max(widest, width(QDate(2000, month, day)));
    return QDateEdit::sizeHint() + QSize(std::max(0, widest - measured), 0);
}

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        if (EndPart())
            SelectAll();
        return;
    }
    const bool freeTyping = FTyped && FPart < 0;
    const Qt::KeyboardModifiers typing = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (typing == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            if (FPart >= 0 && !FPartDigits.isEmpty()) {
                FPartDigits.chop(1);
                if (FPartDigits.isEmpty())
                    DropTypedText();
                else
                    ApplyPart();
                return;
            }
            Erase(true);
            return;
        case Qt::Key_Delete:
            if (EndPart())
                Erase(false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Commit();
            break;
        case Qt::Key_Escape:
            if (FTyped || FPart >= 0) {
                DropTypedText();
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (!freeTyping && EndPart())
                break;
            {
                // Within typed text the cursor moves as in any line.
                const QSignalBlocker quiet(lineEdit());
                QApplication::sendEvent(lineEdit(), event);
            }
            return;
        default:
            if (!QChar::isPrint(FirstCharacter(event->text()))) {
                EndPart();
                break;
            }
            if (freeTyping || TypesWholeDate()) {
                Type(event->text());
            } else if (const char32_t c = FirstCharacter(event->text()); DigitValue(c) >= 0 && OnWeekday()) {
                // No digit sets the weekday's name (the first part of a long date, where the box starts):
                // the digits begin a whole date, as the user writes it.
                SelectAll();
                Type(event->text());
            } else if (DigitValue(c) >= 0) {
                TypeDigit(DigitValue(c));
            } else if (IsPartSeparator(c)) {
                NextPart(event->text());
            } else if (EndPart()) {
                Type(event->text());
            }
            return;
        }
    }
    if (!FTyped)
        QDateEdit::keyPressEvent(event);
}

void TDateEdit::focusInEvent(QFocusEvent *event)
{
    KeepingInvalidText([&] { QDateEdit::focusInEvent(event); });
}

void TDateEdit::showEvent(QShowEvent *event)
{
    // Shown again (its page of a dialog, say), the box would show its date beside the words that its
    // text is no date.
    KeepingInvalidText([&] { QDateEdit::showEvent(event); });
}

void TDateEdit::focusOutEvent(QFocusEvent *event)
{
    Commit();
    KeepingInvalidText([&] { QDateEdit::focusOutEvent(event); });
}

void TDateEdit::KeepingInvalidText(const std::function<void()> &work)
{
    if (!FInvalid)
        return work();
    // The spin box would put the date's text back: the text that is no date stays to be corrected.
    const QString text = lineEdit()->text();
    work();
    Show(text, int(text.size()));
}

bool TDateEdit::focusNextPrevChild(bool next)
{
    // Tab leaves the box, as in any other field, rather than walking through the parts of the date.
    Commit();
    return QWidget::focusNextPrevChild(next);
}

bool TDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == calendarWidget() && event->type() == QEvent::Show && IsUnknown())
        calendarWidget()->setCurrentPage(PlausibleYear(), 1);
    if (watched == lineEdit()) {
        if (event->type() == QEvent::MouseButtonPress)
            EndPart();
        if (event->type() == QEvent::MouseButtonDblClick) {
            FSinceDoubleClick.start();
        } else if (event->type() == QEvent::MouseButtonPress && FSinceDoubleClick.isValid() &&
                   FSinceDoubleClick.elapsed() < QApplication::doubleClickInterval()) {
            FSinceDoubleClick.invalidate();
            SelectAll();
            return true;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

bool TDateEdit::TypesWholeDate() const
{
    const QLineEdit &line = *lineEdit();
    return IsUnknown() || line.text().isEmpty() ||
           (line.hasSelectedText() && line.selectedText() == line.text());
}

void TDateEdit::Type(const QString &text)
{
    const QLineEdit &line = *lineEdit();
    QString shown = line.text();
    int at = line.cursorPosition();
    if (!FTyped && (IsUnknown() || line.hasSelectedText())) {
        // The special text is never a part of a date: it goes as a whole.
        if (IsUnknown() || line.selectedText() == shown) {
            shown.clear();
            at = 0;
        }
    }
    if (line.hasSelectedText() && !shown.isEmpty()) {
        at = line.selectionStart();
        shown.remove(at, line.selectedText().size());
    }
    if (shown.size() + text.size() > LongestTypedDate)
        return;
    shown.insert(at, text);
    Show(shown, at + int(text.size()));
}

void TDateEdit::Erase(bool backwards)
{
    const QLineEdit &line = *lineEdit();
    QString shown = line.text();
    int at = line.cursorPosition();
    if (IsUnknown() && !FTyped) {
        shown.clear();
        at = 0;
    } else if (line.hasSelectedText()) {
        at = line.selectionStart();
        shown.remove(at, line.selectedText().size());
    } else if (backwards && at > 0) {
        shown.remove(--at, 1);
    } else if (!backwards && at < shown.size()) {
        shown.remove(at, 1);
    }
    Show(shown, at);
}

void TDateEdit::Show(const QString &text, int cursor)
{
    QLineEdit &line = *lineEdit();
    const QSignalBlocker quiet(line);
    FTyped = true;
    line.setText(text);
    line.setCursorPosition(cursor);
}

QValidator::State TDateEdit::validate(QString &input, int &pos) const
{
    // The line's check of typed text would recast it into the date's parts ("1/3/" to "01/03/").
    return FTyped ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

void TDateEdit::SelectAll()
{
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->selectAll();
}

namespace {

// Where the part of the date around the position stands in the text: its letters or digits.
std::pair<int, int> PartAround(const QString &text, int position)
{
    int start = std::clamp(position, 0, int(text.size()));
    int end = start;
    while (start > 0 && text.at(start - 1).isLetterOrNumber())
        --start;
    while (end < text.size() && text.at(end).isLetterOrNumber())
        ++end;
    return {start, end - start};
}

} // namespace

bool TDateEdit::OnWeekday() const
{
    // The spin box calls the weekday's part a day too; only the day's part is digits.
    if (sectionAt(currentSectionIndex()) != DaySection)
        return false;
    const QString text = lineEdit()->text();
    const auto [start, length] = PartAround(text, lineEdit()->cursorPosition());
    return length > 0 && DigitValue(FirstCharacter(text.mid(start))) < 0;
}

void TDateEdit::TypeDigit(int digit)
{
    if (FPart < 0) {
        FPart = currentSectionIndex();
        const auto [start, length] = PartAround(lineEdit()->text(), lineEdit()->cursorPosition());
        if (length == 0) {
            FPart = -1;
            return;
        }
        FPartStart = start;
        FPartLength = length;
        FPartDigits.clear();
        FPartBase = date();
    }
    // A part full of digits is typed again from its first.
    if (FPartDigits.size() >= (sectionAt(FPart) == YearSection ? 4 : 2))
        FPartDigits.clear();
    FPartDigits += QChar(u'0' + digit);
    ApplyPart();
}

namespace {

// The date with the part set to the digits; invalid while they give none. A year is one of four digits,
// or, once its typing ends, of two.
QDate DateWithPart(const QDate &date, QDateTimeEdit::Section part, const QString &digits, bool ended)
{
    const int value = digits.toInt();
    const auto dayIn = [&](int year, int month) {
        const QDate first(year, month, 1);
        return first.isValid() ? QDate(year, month, std::min(date.day(), first.daysInMonth())) : QDate();
    };
    switch (part) {
    case QDateTimeEdit::DaySection:
        return QDate(date.year(), date.month(), value);
    case QDateTimeEdit::MonthSection:
        return value >= 1 && value <= 12 ? dayIn(date.year(), value) : QDate();
    case QDateTimeEdit::YearSection:
        if (digits.size() == 4)
            return dayIn(value, date.month());
        if (ended && digits.size() == 2)
            return dayIn(YearOfTwoDigits(value, QDate::currentDate().year()), date.month());
        return QDate();
    default:
        return QDate();
    }
}

} // namespace

void TDateEdit::ApplyPart()
{
    const QDate typed = DateWithPart(FPartBase, sectionAt(FPart), FPartDigits, false);
    if (Takes(typed)) {
        FTyped = false;
        setDate(typed);
        // The names before the part may have changed ("Monday, 14" to "Tuesday, 1"): the cursor goes to
        // the part's end, where the next digit goes.
        setCurrentSectionIndex(FPart);
        const auto [start, length] = PartAround(lineEdit()->text(), lineEdit()->cursorPosition());
        FPartStart = start;
        FPartLength = length;
        lineEdit()->setCursorPosition(start + length);
        return;
    }
    QString shown = lineEdit()->text();
    shown.replace(FPartStart, FPartLength, FPartDigits);
    FPartLength = int(FPartDigits.size());
    Show(shown, FPartStart + FPartLength);
}

bool TDateEdit::EndPart()
{
    if (FPart < 0)
        return true;
    const int part = FPart;
    FPart = -1;
    const QString digits = FPartDigits;
    FPartDigits.clear();
    if (!FTyped)
        return true;
    // The digits shown give no date yet: as they end, a two-digit year is taken in its window.
    const QDate typed = DateWithPart(FPartBase, sectionAt(part), digits, true);
    if (!Takes(typed))
        return false;
    FTyped = false;
    setDate(typed);
    setCurrentSectionIndex(part);
    return true;
}

void TDateEdit::NextPart(const QString &separator)
{
    const int part = FPart >= 0 ? FPart : currentSectionIndex();
    // Digits that give their part no date ("17" in the month), or the last part's, with a separator after
    // them begin a whole date, as the user writes it, rather than a part or the same part again.
    if (FPart >= 0 && FTyped &&
        (part == sectionCount() - 1 || !Takes(DateWithPart(FPartBase, sectionAt(part), FPartDigits, true)))) {
        BeginWholeDate(FPartDigits + separator);
        return;
    }
    if (!EndPart())
        return;
    setCurrentSectionIndex(std::min(part + 1, sectionCount() - 1));
}

void TDateEdit::BeginWholeDate(const QString &text)
{
    const QDate before = FPartBase;
    FPart = -1;
    FPartDigits.clear();
    FTyped = false;
    setDate(before);
    Show(text, int(text.size()));
}

bool TDateEdit::Takes(const QDate &typed) const
{
    // A box whose lowest date means no date, or is lowered to show an earlier stored one, takes no
    // typed date before the program's first.
    const QDate first = specialValueText().isEmpty() ? minimumDate() : minimumDate().addDays(1);
    return typed.isValid() && typed >= std::max(first, FirstDateTaken()) && typed <= maximumDate();
}

void TDateEdit::SetInvalid(bool invalid)
{
    const QString text = invalid ? lineEdit()->text().trimmed() : QString();
    if (invalid == FInvalid && text == FInvalidText)
        return;
    FInvalid = invalid;
    FInvalidText = text;
    emit InvalidTextChanged();
}

void TDateEdit::Commit()
{
    if (FPart >= 0 && EndPart()) {
        SetInvalid(false);
        return;
    }
    if (!FTyped)
        return;
    const QString text = lineEdit()->text().trimmed();
    const bool noDate = !specialValueText().isEmpty() &&
                        (text.isEmpty() || text.compare(specialValueText(), Qt::CaseInsensitive) == 0);
    const QDate typed = DateFromTypedText(text);
    if (noDate) {
        FTyped = false;
        setDate(minimumDate());
    } else if (Takes(typed)) {
        FTyped = false;
        setDate(typed);
    } else if (FKeepsInvalidText) {
        SetInvalid(true);
        return;
    } else {
        FTyped = false;
        setDate(date());
    }
    SetInvalid(false);
}

bool TDateEdit::TakeTyped()
{
    Commit();
    if (!FInvalid)
        return true;
    setFocus();
    return false;
}
