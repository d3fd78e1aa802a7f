#pragma once
// The red words under a date box that keeps typed text that is no date: what was typed and how to type a
// date. Hidden while the box holds a date.

#include <QLabel>

class TDateEdit;

class TNotADateLabel : public QLabel
{
    Q_OBJECT

public:
    // Makes the box keep such text, so that its dialog can say so rather than lose what was typed.
    explicit TNotADateLabel(TDateEdit *box, QWidget *parent = nullptr);

private:
    void Update();

    TDateEdit *FBox;
};
