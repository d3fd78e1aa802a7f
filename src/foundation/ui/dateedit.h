#pragma once
// The box in which a date is typed or picked. A whole date is typed as the user writes it, d/m/yyyy
// (with "/", "." or "-" between the parts) whatever the locale, over "unknown" or over the whole text
// (Ctrl+A or a triple click selects it); it is taken when the box is left, with Tab, Enter or a click
// elsewhere. Digits typed with the cursor in a part of the shown date (in the short or the long format)
// set that part, "/", "." or "-" go on to the next part, and Up and Down step it. Digits typed in the
// weekday's name, or followed by "/" where they give their part no date or stand in the last part, begin a
// whole date instead: the user is typing one from where the cursor happened to be.
//
// Every box takes the program's dates, FirstDateTaken() to LastDateTaken(). A box with a special value
// text (for example "unknown") has a no-date state: the day before the first date, shown as that text,
// which an empty box or the text itself gives. Its calendar then opens at a plausible page (the current
// year less 40, for a date of birth) rather than at the lowest date.
//
// Text that is no date gives the box its date back, or, in a box that keeps such text, stays for the user
// to correct: the box then tells its dialog (InvalidTextChanged), which says so and does not finish.

#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>

#include <functional>

// The range of dates every date box takes: the program keeps no date before 1900.
QDate FirstDateTaken();
QDate LastDateTaken();

// A two-digit year is taken in the hundred years from 80 years before this year to 19 years after it
// (in 2026, 46 is 1946 and 45 is 2045).
int YearOfTwoDigits(int twoDigits, int thisYear);

// The date the text gives: d/m/yyyy or d/m/yy with "/", "." or "-" between the parts, whatever the locale,
// the digits of any script (Arabic-Indic, Persian, mathematical, Adlam ...) read as theirs; invalid for
// anything else.
QDate DateFromTypedText(const QString &text, int thisYear = QDate::currentDate().year());

class TDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // Gives the box a no-date state shown as the text.
    void SetUnknownText(const QString &text);
    // The no-date state: the lowest date shown as the special value text.
    bool IsUnknown() const;
    void SetUnknown() { setDate(minimumDate()); }
    // The year the calendar shows while the box has no date.
    static int PlausibleYear();

    // Keeps typed text that is no date in the box, rather than giving the box its date back.
    void setKeepsInvalidText(bool keeps) { FKeepsInvalidText = keeps; }
    // Whether the box holds such text, and the text.
    bool HasInvalidText() const { return FInvalid; }
    QString InvalidText() const { return FInvalidText; }
    // Drops typed text, invalid or not, showing the box's date again.
    void DropTypedText();
    // Takes the typed text as the date, or gives the box back its date (or keeps it, marked invalid);
    // nothing unless something was typed. Leaving the box does it; a button that acts without taking the
    // focus (by its shortcut) does it first.
    void Commit();
    // Commit for a dialog's OK: false, with the focus back in the box, while the box holds text that is
    // no date.
    bool TakeTyped();

    // Wide enough for the widest date of the display format, not only for the first and the last date
    // (in the long format "Wednesday, 23 September" is wider than either).
    QSize sizeHint() const override;

signals:
    void InvalidTextChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;

private:
    // Puts typed text into the line, past the sections the date parts would otherwise force on it.
    void Type(const QString &text);
    void Erase(bool backwards);
    // Shows the typed text with the cursor at the position, unread by the box until it is taken.
    void Show(const QString &text, int cursor);
    void SelectAll();
    // Whether what is typed next replaces the whole text rather than a part of the date.
    bool TypesWholeDate() const;
    // Whether the cursor stands in the weekday's name.
    bool OnWeekday() const;
    // A digit typed into the part of the date under the cursor.
    void TypeDigit(int digit);
    // The part's digits, taken as the date as soon as they give one.
    void ApplyPart();
    // Ends the typing of a part; false when its digits give no date.
    bool EndPart();
    void NextPart(const QString &separator);
    // Shows the text, the start of a whole date, in place of the part being typed and its date.
    void BeginWholeDate(const QString &text);
    void SetInvalid(bool invalid);
    // Does the work of the spin box that would show the date again, keeping invalid text shown.
    void KeepingInvalidText(const std::function<void()> &work);
    // Whether a typed date is one the box takes.
    bool Takes(const QDate &typed) const;

    bool FTyped = false;
    bool FKeepsInvalidText = false;
    bool FInvalid = false;
    QString FInvalidText;
    // The part being typed into: its index among the box's sections, where it stands in the text, its
    // length there, the digits typed so far and the date before them; no part when the index is negative.
    int FPart = -1;
    int FPartStart = 0;
    int FPartLength = 0;
    QString FPartDigits;
    QDate FPartBase;
    QElapsedTimer FSinceDoubleClick;
};
