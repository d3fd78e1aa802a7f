#pragma once
// The box in which a date is typed or picked. The date is typed as the user writes it: d/m/yyyy (with
// "/", "." or "-" between the parts) or in the locale's short form, and is taken when the box is left,
// with Tab, Enter or a click elsewhere; what cannot be read gives the box back its date. Ctrl+A and a
// triple click select the whole text, so that "unknown" is replaced by what is typed next.
//
// A box with a special value text (for example "unknown") has a no-date state: its lowest date, shown as
// that text, which an empty box or the text itself gives. Its calendar then opens at a plausible page
// (the current year less 40, for a date of birth) rather than at the lowest date.

#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>

// The date the text gives (d/m/yyyy with "/", "." or "-", or the locale's short form); invalid for
// anything else.
QDate DateFromTypedText(const QString &text);

class TDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // The no-date state: the lowest date shown as the special value text.
    bool IsUnknown() const;
    void SetUnknown() { setDate(minimumDate()); }
    // The year the calendar shows while the box has no date.
    static int PlausibleYear();

protected:
    void keyPressEvent(QKeyEvent *event) override;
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
    // Takes the typed text as the date, or gives the box back its date; nothing unless something was typed.
    void Commit();

    bool FTyped = false;
    QElapsedTimer FSinceDoubleClick;
};
