// Password checks: off the server's event loop, slower after failures in a row of one account from one
// address, one after another, never locked, and as costly for an address without an account.

#include "recordserver/passwordchecks.h"
#include "recordserver/standinclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

using TStandInPasswords = TStandInTest;

namespace {

// A log-on with a wrong password for the account, from a client of its own.
TROMessageContent WrongLogOn(const QString &account)
{
    TROMessageContent request =
        RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("login"));
    request.Parameters.Add(TROValue::AnsiString(QStringLiteral("email"), account))
        .Add(TROValue::Binary(QStringLiteral("password"), EncryptedPassword(QStringLiteral("guess"))))
        .Add(TROValue::Integer(QStringLiteral("telvoversion"), 2));
    return request;
}

// A client that sends wrong passwords for the account, each as soon as the last is refused, while it
// is told to go on.
class TGuesser
{
public:
    TGuesser(const TRecordServerProcess &server, const QString &account)
    {
        FChannel.setTargetURL(server.SOAPAddress());
        const TROMessageContent request = WrongLogOn(account);
        TROSOAPMessage format;
        FRequest = TROHttpRequest{format.Encode(request), format.ContentType(), format.SOAPAction(request)};
    }

    void Guess()
    {
        FChannel.DispatchAsync(FRequest, [this](const TROHttpAnswer &answer) {
            if (answer.Body.contains("The e-mail address or the password is not correct."))
                ++Refused;
            if (Going)
                Guess();
        });
    }

    bool Going = true;
    int Refused = 0;

private:
    TROHTTPChannel FChannel;
    TROHttpRequest FRequest;
};

} // namespace

// Three clients guessing the clinician's password do not hold up the clinician's searches.
TEST_F(TStandInPasswords, GuessingPasswordsStallsNoOtherClient)
{
    const QString account = QStringLiteral("clinic@example.org");
    auto clinician = LoggedOn(account);
    ASSERT_TRUE(clinician->Save(SampleTxf()));
    std::vector<std::unique_ptr<TGuesser>> guessers;
    for (int i = 0; i < 3; ++i) {
        guessers.push_back(std::make_unique<TGuesser>(Server, account));
        guessers.back()->Guess();
    }
    const auto refused = [&] {
        int count = 0;
        for (const auto &guesser : guessers)
            count += guesser->Refused;
        return count;
    };
    std::vector<qint64> times;
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    // While the guesses go on: at least 40 searches and six refused guesses. The minute's bound is for a
    // loaded machine, where each sanitized password check takes seconds.
    QElapsedTimer all;
    all.start();
    while ((times.size() < 40 || refused() < 6) && all.elapsed() < 60000) {
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(clinician->Telvo->searchbycurrentuser(records, says));
        times.push_back(timer.elapsed());
    }
    for (const auto &guesser : guessers)
        guesser->Going = false;
    EXPECT_GE(refused(), 6);
    // The typical search, not the slowest: a busy machine may hold up any single answer, while a
    // loop busy with password checks holds up nearly all of them.
    std::sort(times.begin(), times.end());
    EXPECT_LT(times[times.size() / 2], 200) << times.size() << " searches, slowest " << times.back() << " ms";
    EXPECT_EQ(TStandInClient::Ids(records.get()).size(), 1);
}

// Each failure in a row makes the next check wait longer; the right password still logs on, and ends
// the account's run of failures.
TEST_F(TStandInPasswords, FailuresInARowAreSlowedButNeverLockTheAccount)
{
    const QString account = QStringLiteral("slow@example.org");
    LoggedOn(account);
    TStandInClient client(Server);
    QList<qint64> times;
    for (int i = 0; i < 4; ++i) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(client.LogOn(account, QStringLiteral("wrong")));
        times << timer.elapsed();
    }
    // Waits of at least 0, 0.25, 0.5 and 1 second; a busy machine only adds to each, so each wait is
    // checked against its own least value and not against the others.
    const QString all = QStringLiteral("%1 %2 %3 %4").arg(times[0]).arg(times[1]).arg(times[2]).arg(times[3]);
    EXPECT_GE(times[1], 240) << all.toStdString();
    EXPECT_GE(times[2], 490) << all.toStdString();
    EXPECT_GE(times[3], 990) << all.toStdString();
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(client.LogOn(account, QStringLiteral("secret")));
    EXPECT_GE(timer.elapsed(), 1800);
    EXPECT_EQ(client.Info->messageforuser, QString());
}

// Guesses sent all at once wait as they would one after another: 0, 0.25, 0.5, 1, 2 and 4 seconds. A
// busy machine only adds to that.
TEST_F(TStandInPasswords, GuessesSentAllAtOnceWaitAsTheyWouldOneByOne)
{
    const QString account = QStringLiteral("parallel@example.org");
    LoggedOn(account);
    std::vector<std::unique_ptr<TGuesser>> guessers;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 6; ++i) {
        guessers.push_back(std::make_unique<TGuesser>(Server, account));
        guessers.back()->Going = false;
        guessers.back()->Guess();
    }
    const auto refused = [&] {
        return std::count_if(guessers.begin(), guessers.end(),
                             [](const auto &guesser) { return guesser->Refused; });
    };
    while (refused() < 6 && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(refused(), 6);
    EXPECT_GE(timer.elapsed(), 7700);
}

// Guesses whose senders hung up before their turn are not checked: they would hold the account's own
// user, behind the same address, for every wait they call for. The checks are counted by the server's
// processor time, which the waits do not take.
TEST_F(TStandInPasswords, GuessesOfClientsThatHungUpAreNotChecked)
{
    const QString account = QStringLiteral("hungup@example.org");
    LoggedOn(account);
    TStandInClient client(Server);
    double seconds = Server.CpuSeconds();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(client.LogOn(account, QStringLiteral("wrong")));
    const double check = (Server.CpuSeconds() - seconds) / 3;

    const QByteArray body = TROSOAPMessage().Encode(WrongLogOn(account));
    for (int i = 0; i < 6; ++i) {
        TRawConnection guess(Server);
        ASSERT_TRUE(guess.Connected);
        guess.Send("POST /SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                   "Content-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    seconds = Server.CpuSeconds();
    EXPECT_TRUE(client.LogOn(account, QStringLiteral("secret")));
    EXPECT_LT(Server.CpuSeconds() - seconds, 3 * check) << "processor seconds; one check " << check;
}

class TStandInPasswordsWithoutRegistration : public TStandInTest
{
protected:
    QStringList Arguments() const override { return {}; }
    void SetUp() override
    {
        Server.setQuarantineOff();
        TStandInTest::SetUp();
    }
};

// A wrong password for an address without an account costs what one for an account costs: the server's
// processor time, which the waits after failures do not count. The two kinds take turns, so that what the
// server's allocator has warmed up meanwhile falls on both alike.
TEST_F(TStandInPasswordsWithoutRegistration, AnUnknownAddressCostsWhatAnAccountCosts)
{
    ASSERT_TRUE(Server.AddUser(QStringLiteral("known@example.org"), QStringLiteral("secret")));
    TStandInClient client(Server);
    const auto cost = [&](const QString &account) {
        const double before = Server.CpuSeconds();
        EXPECT_FALSE(client.LogOn(account, QStringLiteral("wrong")));
        return Server.CpuSeconds() - before;
    };
    double known = 0;
    double unknown = 0;
    for (int i = 0; i < 5; ++i) {
        known += cost(QStringLiteral("known@example.org"));
        unknown += cost(QStringLiteral("unknown%1@example.org").arg(i));
    }
    EXPECT_GT(unknown, 0.5 * known) << "processor seconds; known " << known;
}

// The failures of an account count from each address apart: a stranger's guesses do not slow the other
// users behind the same address, and a success ends its own run.
TEST(TPasswordChecksTest, FailuresCountPerAccountAndAddressAndASuccessClearsThem)
{
    using namespace std::chrono_literals;
    TPasswordChecks checks;
    const QHostAddress clinic(QStringLiteral("10.0.0.7"));
    const QHostAddress home(QStringLiteral("192.0.2.1"));
    const QString account = QStringLiteral("ann@example.org");
    for (int i = 0; i < 5; ++i)
        checks.Failed(account, clinic);
    EXPECT_GT(checks.Wait(account, clinic), 0ms);
    EXPECT_GT(checks.Wait(QStringLiteral(" ANN@Example.org"), clinic), 0ms);
    EXPECT_EQ(checks.Wait(QStringLiteral("bob@example.org"), clinic), 0ms);
    EXPECT_EQ(checks.Wait(account, home), 0ms);
    checks.Succeeded(account, clinic);
    EXPECT_EQ(checks.Wait(account, clinic), 0ms);
}

// However many addresses fail, the table keeps the latest failures only.
TEST(TPasswordChecksTest, TheFailuresKeptAreBounded)
{
    using namespace std::chrono_literals;
    TPasswordChecks checks;
    const QHostAddress address(QStringLiteral("192.0.2.1"));
    const auto account = [](qsizetype i) { return QStringLiteral("guess%1@example.org").arg(i); };
    const qsizetype count = TPasswordChecks::MaxKept + 100;
    for (qsizetype i = 0; i < count; ++i)
        checks.Failed(account(i), address);
    EXPECT_EQ(checks.Kept(), TPasswordChecks::MaxKept);
    EXPECT_EQ(checks.Wait(account(0), address), 0ms);
    EXPECT_GT(checks.Wait(account(count - 1), address), 0ms);
}
