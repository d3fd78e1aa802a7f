#pragma once
// An edit box for a whole number or a decimal number. Only digits (and "." for decimals) can be typed or
// pasted; the number is read and written with "." whatever the user's locale, since a comma locale would
// otherwise read "2.5" as nothing.

#include <QLineEdit>

enum TNEEntryType
{
    neetInteger,
    neetFloat
};

class TNumericEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TNumericEdit(QWidget *parent = nullptr);

    TNEEntryType Mode() const { return FMode; }
    void setMode(TNEEntryType mode) { FMode = mode; }
    // printf patterns of the written value ("%d" and "%1.2f" by default).
    QString IntegerFormat = QStringLiteral("%d");
    QString FloatFormat = QStringLiteral("%1.2f");

    // The trimmed text as a number; 0 when it is none. Writing changes the text only when the value
    // differs or is 0.
    int IntegerValue() const;
    void setIntegerValue(int value);
    double FloatValue() const;
    void setFloatValue(double value);
    // FloatValue in float mode, else IntegerValue; an integer box takes the whole part.
    double Value() const;
    void setValue(double value);

    // A box that refuses the focus stays out of the tab order, shows the arrow cursor and passes a mouse
    // press on as MouseDown and Clicked.
    bool AllowFocus() const { return FAllowFocus; }
    void setAllowFocus(bool allow);

    // The text holds only what may be typed in the mode.
    bool IsAllowedText(const QString &text) const;

signals:
    void MouseDown(Qt::MouseButton button, const QPoint &at);
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    TNEEntryType FMode = neetInteger;
    bool FAllowFocus = true;
    QCursor FCursorWhenAllowed;
};
