/*
 * Checks how a help topic number ends up as either an opened web page or a message. The fixture
 * registers fresh program options for each test, and two local helpers catch the outcome: one
 * holds the addresses that were opened, the other takes the place of the message dialog. The tests
 * that ask for help look at both, so that one outcome also rules out the other.
 */
#include "foundation/helppages.h"
#include "foundation/ui/ujarnform.h"
#include "foundation/uoptions.h"
#include "foundation/uregistry.h"
#include "foundation/ushowmessageandurl.h"

#include "support/settingsfolder.h"
#include "support_ui/windowtesting.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct THelpMessage
{
    QString Caption;
    QString Text;
    QString Url;
};

class THelpMessages : public IMessageAndUrlDialog
{
public:
    // The object is the registered dialog for as long as it lives, so a test declares it before
    // the call that may show a message.
    THelpMessages() { RegisterMessageAndUrlDialog(this); }
    ~THelpMessages() override { RegisterMessageAndUrlDialog(nullptr); }

    bool ShowMessageAndUrl(const QString &caption, const QString &text, const QString &url, bool) override
    {
        Shown.append({caption, text, url});
        return true;
    }

    QList<THelpMessage> Shown;
};

class HelpSiteTest : public TSettingsFolderTest
{
protected:
    void SetUp() override
    {
        TSettingsFolderTest::SetUp();
        // The options are built on the store, so the store is created first and, in TearDown,
        // destroyed last.
        store = std::make_unique<TProgramInformation>();
        options = std::make_unique<TProgramOptions>(*store);
        RegisterProgramOptions(options.get());
    }

    void TearDown() override
    {
        // Unregistering comes first, or the registered pointer would for a moment refer to
        // destroyed options.
        RegisterProgramOptions(nullptr);
        options.reset();
        store.reset();
        TSettingsFolderTest::TearDown();
    }

    std::unique_ptr<TProgramInformation> store;
    std::unique_ptr<TProgramOptions> options;
};

} // namespace

// Without a help site no address is opened: the help action names the topic and the window that asked
// for it, and says that this installation has no help site.
TEST_F(HelpSiteTest, WithoutAHelpSiteTheTopicIsNamedAndNothingOpens)
{
    TOpenedAddresses opened;
    THelpMessages messages;
    auto form = TJarnForm::CreateForm<TJarnForm>();
    form->setWindowTitle(QStringLiteral("Log On"));
    form->setHelpUrl(HelpPageUrl(4488));
    form->findChild<QAction *>()->trigger();

    EXPECT_TRUE(opened.Opened.isEmpty());
    ASSERT_EQ(messages.Shown.size(), 1);
    EXPECT_EQ(messages.Shown[0].Caption, QStringLiteral("Help"));
    EXPECT_TRUE(messages.Shown[0].Text.contains(QStringLiteral("help topic 4488, \"Log On\"")))
        << messages.Shown[0].Text.toStdString();
    EXPECT_TRUE(messages.Shown[0].Text.contains(QStringLiteral("has no help site")));
    EXPECT_TRUE(messages.Shown[0].Url.isEmpty());
}

// A help site set in the options makes every page its address followed by the page's number, also for a
// dialog that took its help address before the site was set.
TEST_F(HelpSiteTest, AHelpSiteOpensThePageOfTheTopic)
{
    // Taken while no site is set, so opening it below has to look up the site at that moment.
    const QString takenBefore = HelpPageUrl(4488);
    // The spaces at both ends must be dropped, or the page number would be appended after a space.
    options->setHelpSiteURL(QStringLiteral(" https://help.clinic.example/page/ "));
    EXPECT_EQ(HelpPageUrl(4489), QStringLiteral("https://help.clinic.example/page/4489"));

    TOpenedAddresses opened;
    THelpMessages messages;
    EXPECT_TRUE(OpenHelpAddress(takenBefore, QStringLiteral("Log On")));
    EXPECT_EQ(opened.Opened, QList<QUrl>{QUrl(QStringLiteral("https://help.clinic.example/page/4488"))});
    EXPECT_TRUE(messages.Shown.isEmpty());
}

// The result is -1 when no topic is named: no digits, a minus sign or trailing letters as in 12x
// are refused, and so is a web address, even one ending in 4488.
TEST(HelpTopicOfAddress, OnlyATopicReferenceNamesAPage)
{
    const struct
    {
        const char *address;
        int page;
    } cases[] = {{"telvo-help:4488", 4488},
                 {"telvo-help:", -1},
                 {"telvo-help:-3", -1},
                 {"telvo-help:12x", -1},
                 {"https://help.clinic.example/page/4488", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(HelpTopicOfAddress(QString::fromLatin1(c.address)), c.page) << c.address;
}
