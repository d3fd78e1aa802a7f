#pragma once
// Helpers of the window tests: answering modal dialogs from the event loop, scripted message boxes, and
// catching the addresses the program opens.

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "support/eventdeadline.h"
#include "support/qtprinters.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

// The watchers set by the test that runs. The window-test main ends those still waiting with their test
// (failing it: the dialog they waited for never opened), so that a watcher never outlives its test and
// answers a dialog of the next test in the same process.
inline QList<QPointer<QTimer>> &ModalWatchers()
{
    static QList<QPointer<QTimer>> watchers;
    return watchers;
}

// Runs answer on the modal dialog that the code under test opens next, as soon as the event loop finds
// it open; fails the test when none opens within the event deadline, or when the answer leaves it open (and
// then closes it, or hides it when it refuses to close while busy, so that its modal loop ends and the
// test goes on).
inline void WhenModal(std::function<void(QWidget *)> answer)
{
    QElapsedTimer waited;
    waited.start();
    auto *look = new QTimer;
    look->setInterval(5);
    QObject::connect(look, &QTimer::timeout, look, [look, waited, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && waited.elapsed() < EventDeadlineMs)
            return;
        look->stop();
        look->deleteLater();
        if (!modal) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        const QPointer<QWidget> dialog = modal;
        answer(modal);
        if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog) {
            ADD_FAILURE() << "the answer left the dialog open";
            if (auto *open = qobject_cast<QDialog *>(dialog.data()))
                open->reject();
            if (dialog && dialog->isVisible())
                dialog->hide();
        }
    });
    ModalWatchers().append(look);
    look->start();
}

// Answers every message box from a script and keeps what each one asked.
class TScriptedMessageBoxes
{
public:
    TScriptedMessageBoxes()
    {
        SetMessageBoxFunction([this](const TMessageBoxRequest &request) {
            Asked.append(request);
            EXPECT_FALSE(Answers.isEmpty()) << "unexpected message: " << request.Text.toStdString();
            return Answers.isEmpty() ? QMessageBox::Cancel : Answers.takeFirst();
        });
    }
    ~TScriptedMessageBoxes() { SetMessageBoxFunction({}); }
    TScriptedMessageBoxes(const TScriptedMessageBoxes &) = delete;
    TScriptedMessageBoxes &operator=(const TScriptedMessageBoxes &) = delete;

    // The texts of the boxes asked, in order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const TMessageBoxRequest &box : Asked)
            texts << box.Text;
        return texts;
    }

    QList<QMessageBox::StandardButton> Answers;
    QList<TMessageBoxRequest> Asked;
};

// Catches every web address the program asks the desktop to open.
class TOpenedAddresses : public QObject
{
    Q_OBJECT

public:
    TOpenedAddresses()
    {
        for (const char *scheme : {"http", "https", "file", "mailto", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~TOpenedAddresses() override
    {
        for (const char *scheme : {"http", "https", "file", "mailto", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QList<QUrl> Opened;

public slots:
    void Open(const QUrl &url) { Opened.append(url); }
};

// Holds the text caret still while it lives. Its blinking is the platform's: it repaints the editor and
// what lies under it twice a second, and a slow run lasts long enough to catch a blink in whatever it
// watches being painted or timed.
class TSteadyCaret
{
public:
    TSteadyCaret() : FFlashTime(QApplication::cursorFlashTime()) { QApplication::setCursorFlashTime(0); }
    ~TSteadyCaret() { QApplication::setCursorFlashTime(FFlashTime); }
    TSteadyCaret(const TSteadyCaret &) = delete;
    TSteadyCaret &operator=(const TSteadyCaret &) = delete;

private:
    int FFlashTime;
};
