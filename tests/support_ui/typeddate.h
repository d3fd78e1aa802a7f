#pragma once
// A date typed as a user types it: over what the box shows, then taken by Enter in the box, a click on the
// window's button, or the button's shortcut, which presses it without taking the focus from the box.

#include <QAbstractButton>
#include <QTest>

#include <string>

// Finishes what was typed in the box: "enter", "click" or "shortcut".
inline void FinishTypedDate(QWidget *box, const std::string &finish, QAbstractButton *button)
{
    if (finish == "enter")
        QTest::keyClick(box, Qt::Key_Return);
    if (finish == "click")
        QTest::mouseClick(button, Qt::LeftButton);
    if (finish == "shortcut")
        button->click();
}

inline void TypeDate(QWidget *box, const char *typed)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::fromUtf8(typed));
}
