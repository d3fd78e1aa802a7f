#pragma once
// The dialog that shows a message with a help address: the caption, the message (sized to fit, with a
// scroll bar when it is very long), the address as a link that opens it in the browser, OK, an optional
// Cancel, and, for the message that the record server cannot be reached, a button that opens the
// connection checker.

#include "foundation/ui/ujarnform.h"
#include "foundation/ushowmessageandurl.h"

class QLabel;
class QPushButton;
class QScrollArea;
class TJarnPanel;
class TLinkLabel;

class Tfshowmessageandurl : public TJarnForm
{
    Q_OBJECT

public:
    explicit Tfshowmessageandurl(QWidget *parent = nullptr);

    void setup(const QString &formTitle, const QString &message, bool showCancel, const QString &url);

    // The message area is made about this many times as wide as it is high (4 at each use).
    float MessageWidth2HeightDesiredRatio = 4.0f;

    TLinkLabel *lblurl;
    QPushButton *OK;
    QScrollArea *sbmessage;
    TJarnPanel *pmessage;
    QLabel *lmessage;
    QPushButton *bCancel;
    QPushButton *bconnectionchecker;

protected:
    void FormCreate() override;

private:
    void SizeToMessage(const QString &message, const QString &linkText);
    void lblurlClick();

    // The address as given: the link shows it with its first "_" as a blank, but opens it unchanged.
    QString FUrl;
};

// Shows the dialog modally, taken from the form cache: true for OK, false for Cancel or closing.
bool ExecMessageAndUrlDialog(const QString &caption, const QString &message, const QString &url,
                             bool showCancel);

// The dialog behind the core's ShowMessageAndUrl; the start-up registers it.
class TMessageAndUrlDialog : public IMessageAndUrlDialog
{
public:
    bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &url,
                           bool showCancel) override
    {
        return ExecMessageAndUrlDialog(caption, text, url, showCancel);
    }
};
