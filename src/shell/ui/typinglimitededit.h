#pragma once
// A line edit that limits what the user types, never what it is given: a longer text set by the program
// (an identifier from an older file) is shown whole and kept whole until the user shortens it, whereas
// QLineEdit's maximum length would cut it.

#include <QLineEdit>

class TTypingLimitedEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TTypingLimitedEdit(int maxTyped, QWidget *parent = nullptr);

    // Shows the text whole; typing may not make it longer than it is, nor than the limit.
    void setLoadedText(const QString &text);
    int Allowed() const { return FAllowed; }

private:
    int FMaxTyped;
    int FAllowed;
};
