#include "foundation/ui/dateedit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

// The longest text a date is typed in ("dd/mm/yyyy", or a long locale form).
constexpr int LongestTypedDate = 20;

} // namespace

QDate DateFromTypedText(const QString &text)
{
    static const QRegularExpression dayMonthYear(
        QStringLiteral("^(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d{4})$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = dayMonthYear.match(trimmed);
    if (match.hasMatch()) {
        const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
        if (date.isValid())
            return date;
    }
    return QLocale().toDate(trimmed, QLocale::ShortFormat);
}

TDateEdit::TDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    lineEdit()->installEventFilter(this);
    calendarWidget()->installEventFilter(this);
}

bool TDateEdit::IsUnknown() const
{
    return !specialValueText().isEmpty() && date() == minimumDate();
}

int TDateEdit::PlausibleYear()
{
    return QDate::currentDate().year() - 40;
}

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const Qt::KeyboardModifiers typing = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (typing == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            Erase(event->key() == Qt::Key_Backspace);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Commit();
            break;
        case Qt::Key_Escape:
            if (FTyped) {
                FTyped = false;
                setDate(date());
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (FTyped) {
                // Within typed text the cursor moves as in any line.
                const QSignalBlocker quiet(lineEdit());
                QApplication::sendEvent(lineEdit(), event);
                return;
            }
            break;
        default:
            if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
                Type(event->text());
                return;
            }
        }
    }
    if (!FTyped)
        QDateEdit::keyPressEvent(event);
}

void TDateEdit::focusOutEvent(QFocusEvent *event)
{
    Commit();
    QDateEdit::focusOutEvent(event);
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

void TDateEdit::Commit()
{
    if (!FTyped)
        return;
    FTyped = false;
    const QString text = lineEdit()->text().trimmed();
    const bool noDate = !specialValueText().isEmpty() &&
                        (text.isEmpty() || text.compare(specialValueText(), Qt::CaseInsensitive) == 0);
    const QDate typed = DateFromTypedText(text);
    if (noDate)
        setDate(minimumDate());
    else if (typed.isValid() && typed >= minimumDate() && typed <= maximumDate())
        setDate(typed);
    else
        setDate(date());
}
