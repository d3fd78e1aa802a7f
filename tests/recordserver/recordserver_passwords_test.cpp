// Password checks: off the server's event loop, slower after failures in a row of one account from one
// address, one after another, never locked, and as costly for an address without an account.

#include "recordserver/passwordchecks.h"

#include "foundation/clientidentities.h"
#include "recordserver/standinclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <mutex>

using TStandInPasswords = TStandInTest;

namespace {

// A log-on with the password (a wrong one unless given) for the account, from a client of its own.
TROMessageContent LogOnRequest(const QString &account, const QString &password = QStringLiteral("guess"))
{
    return LogOnMessage(account, password);
}

// A client that sends wrong passwords for the account, each as soon as the last is refused (a tenth of a
// second after the server said to try again shortly), while it is told to go on.
class TGuesser
{
public:
    TGuesser(const TRecordServerProcess &server, const QString &account)
    {
        FChannel.setTargetURL(server.SOAPAddress());
        const TROMessageContent request = LogOnRequest(account);
        TROSOAPMessage format;
        FRequest = TROHttpRequest{format.Encode(request), format.ContentType(), format.SOAPAction(request)};
    }

    void Guess()
    {
        FChannel.DispatchAsync(FRequest, [this](const TROHttpAnswer &answer) {
            if (answer.Body.contains("The e-mail address or the password is not correct."))
                ++Refused;
            if (!Going)
                return;
            if (answer.Body.contains("please try again shortly."))
                QTimer::singleShot(100, &FContext, [this] { Guess(); });
            else
                Guess();
        });
    }

    bool Going = true;
    int Refused = 0;

private:
    TROHTTPChannel FChannel;
    TROHttpRequest FRequest;
    QObject FContext;
};

// Log-ons sent at once on connections of their own from the address (one of loopback's), each for the
// account that account(i) names, with a wrong password unless one is given and the header lines given; their
// answers are gathered as they come. Dropped, the connections close.
class TLogOnBurst
{
public:
    TLogOnBurst(const TRecordServerProcess &server, const QHostAddress &from, int count,
                const std::function<QString(int)> &account, const QString &password = QStringLiteral("guess"),
                const QByteArray &headers = QByteArray())
    {
        const QUrl address(server.SOAPAddress());
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = LogOnHttpRequest(account(i), password, headers);
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(from);
            QTcpSocket *raw = socket.get();
            FAnswers.append(QByteArray());
            QObject::connect(raw, &QTcpSocket::connected, raw, [raw, bytes] { raw->write(bytes); });
            QObject::connect(raw, &QTcpSocket::readyRead, raw, [this, raw, i] {
                FAnswers[i] += raw->readAll();
                if (FAnswers[i].contains("</soap:Envelope>")) {
                    ++FAnswered;
                    if (OnAnswer)
                        OnAnswer(FAnswers[i]);
                }
            });
            raw->connectToHost(address.host(), static_cast<quint16>(address.port()));
            FSockets.push_back(std::move(socket));
        }
    }

    // Until every request is written; false when the time is up first.
    bool WaitUntilSent()
    {
        const auto sent = [this] {
            return std::all_of(FSockets.begin(), FSockets.end(), [](const auto &socket) {
                return socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0;
            });
        };
        return Wait(sent);
    }

    // Until that many whole answers have come; false when no answer comes for the time of an event. Each
    // answer starts the time again: a busy machine checks a burst of passwords slowly, but steadily.
    bool WaitForAnswers(int count)
    {
        int answered = -1;
        while (FAnswered < count && FAnswered != answered) {
            answered = FAnswered;
            Wait([this, count, answered] { return FAnswered >= count || FAnswered != answered; });
        }
        return FAnswered >= count;
    }

    // The answers that hold the text.
    int Count(const QByteArray &text) const
    {
        return static_cast<int>(
            std::count_if(FAnswers.begin(), FAnswers.end(),
                          [&](const QByteArray &answer) { return answer.contains(text); }));
    }

    // Called with each whole answer as it comes.
    std::function<void(const QByteArray &answer)> OnAnswer;

private:
    static bool Wait(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < EventDeadlineMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }

    std::vector<std::unique_ptr<QTcpSocket>> FSockets;
    QList<QByteArray> FAnswers;
    int FAnswered = 0;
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

// Guesses of an account sent all at once from one address: one is checked and the others are refused at
// once, so that the account's owner behind the same address waits one wait at most, never behind a queue
// of guesses; the owner's right password then logs on.
TEST_F(TStandInPasswords, GuessesBeyondOneUnderWayAreRefusedAtOnce)
{
    const QString account = QStringLiteral("parallel@example.org");
    LoggedOn(account);
    TStandInClient owner(Server);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(owner.LogOn(account, QStringLiteral("wrong")));
    TLogOnBurst guesses(Server, QHostAddress::LocalHost, 6, [&](int) { return account; });
    ASSERT_TRUE(guesses.WaitForAnswers(6));
    EXPECT_EQ(guesses.Count(WrongLogOnText), 1);
    EXPECT_EQ(guesses.Count(TryAgainText), 5);
    EXPECT_TRUE(owner.LogOn(account, QStringLiteral("secret")));
}

// A stranger behind the owner's address keeps a guess of the account under way, waiting out the delay of its
// failures: the owner's computer, which has logged on to the account before, takes a turn of its own and
// logs on, while the stranger's other guess is still refused at once. So it does after the server restarts,
// which keeps its known computers in its database (before, the computer was a stranger again then, and
// refused as busy).
TEST_F(TStandInPasswords, AKnownComputerLogsOnWhileAStrangerBehindItsAddressGuesses)
{
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "restarted" : "running");
        const QString account = QStringLiteral("behindnat%1@example.org").arg(restarted);
        const auto known = LoggedOn(account);
        const QUuid computer = known->Message->ClientID();
        if (restarted) {
            // The one writer stores the computer beside the log-on's answer, before a save sent after it:
            // once the save is answered the computer is in the database, which a stop does not wait for.
            ASSERT_TRUE(known->Save(SampleTxf())) << known->Says->text.toStdString();
            EXPECT_EQ(Server.Stop(), 0) << Server.ErrorOutput().toStdString();
            ASSERT_TRUE(Server.Start(Arguments())) << Server.Error().toStdString();
        }
        TStandInClient stranger(Server);
        // The next guess waits four seconds, ample for the owner's log-on meanwhile however busy the machine.
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(stranger.LogOn(account, QStringLiteral("wrong")));
        TLogOnBurst guesses(Server, QHostAddress::LocalHost, 2, [&](int) { return account; });
        ASSERT_TRUE(guesses.WaitForAnswers(1));
        ASSERT_EQ(guesses.Count(TryAgainText), 1);

        TStandInClient owner(Server);
        owner.Message->setClientID(computer);
        bool loggedOn = false;
        const QString raised = Raised([&] { loggedOn = owner.LogOn(account, QStringLiteral("secret")); });
        EXPECT_TRUE(loggedOn) << raised.toStdString();
        // The guess was still under way.
        EXPECT_EQ(guesses.Count(WrongLogOnText), 0);
    }
}

namespace {

class TStandInPasswordsBehindProxy : public TStandInTest
{
protected:
    QStringList Arguments() const override
    {
        return {QStringLiteral("--register-on-logon"), QStringLiteral("--trusted-proxy"),
                QStringLiteral("127.0.0.1")};
    }
};

// A log-on's header line that names the computer behind the proxy, after one its client wrote itself.
QByteArray ForwardedFor(const QByteArray &computer)
{
    return "X-Forwarded-For: 203.0.113.99, " + computer + "\r\n";
}

} // namespace

// Behind a trusted reverse proxy, a stranger's guesses of an account slow and hold up only the stranger's
// own address: a colleague at another computer behind the proxy, new to the account, logs on at once while
// a guess is under way. Before, every computer behind the proxy was the proxy's address, and the colleague
// was refused as "already checking a log-on of this account from this computer's address". From a peer that
// is not trusted, the same fields change nothing.
TEST_F(TStandInPasswordsBehindProxy, ComputersBehindATrustedProxyTakeTheirOwnLogOnTurns)
{
    for (const QHostAddress &peer : {QHostAddress(QHostAddress::LocalHost), OtherComputer(0)}) {
        const bool trusted = peer == QHostAddress(QHostAddress::LocalHost);
        SCOPED_TRACE(trusted ? "trusted proxy" : "another peer");
        const QString account = QStringLiteral("proxied%1@example.org").arg(trusted);
        LoggedOn(account);
        const auto logOns = [&](int count, const QByteArray &computer, const QString &password) {
            return std::make_unique<TLogOnBurst>(
                Server, peer, count, [&](int) { return account; }, password, ForwardedFor(computer));
        };
        // The next guess waits four seconds, ample for the colleague's log-on meanwhile however busy the
        // machine.
        for (int i = 0; i < 5; ++i) {
            const auto guess = logOns(1, "198.51.100.7", QStringLiteral("wrong"));
            ASSERT_TRUE(guess->WaitForAnswers(1));
            EXPECT_EQ(guess->Count(WrongLogOnText), 1);
        }
        const auto guesses = logOns(2, "198.51.100.7", QStringLiteral("wrong"));
        ASSERT_TRUE(guesses->WaitForAnswers(1));
        ASSERT_EQ(guesses->Count(TryAgainText), 1);

        const auto colleague = logOns(1, "198.51.100.8", QStringLiteral("secret"));
        ASSERT_TRUE(colleague->WaitForAnswers(1));
        EXPECT_EQ(colleague->Count(LoggedOnText), trusted ? 1 : 0);
        EXPECT_EQ(colleague->Count(TryAgainText), trusted ? 0 : 1);
        // The guess was still under way.
        EXPECT_EQ(guesses->Count(WrongLogOnText), 0);
    }
}

// A second run of the program, while the first holds the computer's identity, logs on with a throw-away
// identity of its own: the server does not remember it as a computer of the account, in memory or in its
// database. Before, eight such runs pushed the clinic's own computers off the eight it keeps, and out of
// their turn of log-ons.
TEST_F(TStandInPasswords, AThrowAwayIdentityIsNotRememberedAsAComputer)
{
    const QString account = QStringLiteral("secondrun@example.org");
    const QUuid computer = LoggedOn(account)->Message->ClientID();
    for (int run = 0; run < TPasswordChecks::MaxKnownPerAccount; ++run) {
        TStandInClient second(Server);
        second.Message->setClientID(MakeThrowAwayClientIdentity());
        ASSERT_TRUE(second.LogOn(account, QStringLiteral("secret")));
    }
    // The store keeps the computers in the order of the log-ons, each beside its answer: a save after them
    // is stored after them.
    TStandInClient owner(Server);
    owner.Message->setClientID(computer);
    ASSERT_TRUE(owner.LogOn(account, QStringLiteral("secret")));
    ASSERT_TRUE(owner.Save(SampleTxf())) << owner.Says->text.toStdString();
    EXPECT_EQ(Server.Rows(QStringLiteral("knownclients")), 1);
}

// Thirty-two clinicians behind one address (a clinic's NAT, a reverse proxy) log on at once, each to an
// account of their own: their log-ons wait their turns, and every one logs on. A log-on from another address
// meanwhile comes after a check or two of theirs, as the checks take turns by address.
TEST_F(TStandInPasswords, ThirtyTwoLogOnsFromOneAddressAllLogOnWithoutHoldingUpAnother)
{
    const QString account = QStringLiteral("elsewhere@example.org");
    LoggedOn(account);
    TStandInClient other(Server);
    constexpr int Clinicians = 32;
    TLogOnBurst clinic(
        Server, QHostAddress(QStringLiteral("127.0.0.2")), Clinicians,
        [](int i) { return QStringLiteral("clinician%1@example.org").arg(i); }, QStringLiteral("secret"));
    ASSERT_TRUE(clinic.WaitUntilSent());
    EXPECT_TRUE(other.LogOn(account, QStringLiteral("secret")));
    const int loggedOnFirst = clinic.Count(LoggedOnText);
    ASSERT_TRUE(clinic.WaitForAnswers(Clinicians));
    EXPECT_EQ(clinic.Count(LoggedOnText), Clinicians);
    // Its turn comes after one or two of theirs; those checked meanwhile on the other worker may answer
    // first, on a busy machine.
    EXPECT_LT(loggedOnFirst, Clinicians / 4);
}

// A guess whose sender hung up during its wait is not checked, and holds the account's owner behind the same
// address back no longer than the server takes to see the hang-up: the owner, told to try again shortly
// meanwhile, logs on. The check is counted by the server's processor time, which the waits do not take.
TEST_F(TStandInPasswords, AGuessWhoseClientHungUpIsNotChecked)
{
    const QString account = QStringLiteral("hungup@example.org");
    LoggedOn(account);
    TStandInClient client(Server);
    double seconds = Server.CpuSeconds();
    // The next check waits four seconds, ample for the server to see the hang-up however busy the machine.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(client.LogOn(account, QStringLiteral("wrong")));
    const double check = (Server.CpuSeconds() - seconds) / 5;

    const QByteArray body = TROSOAPMessage().Encode(LogOnRequest(account));
    {
        TRawConnection guess(Server);
        ASSERT_TRUE(guess.Connected);
        guess.Send("POST /SOAP HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                   "Content-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    seconds = Server.CpuSeconds();
    // The owner tries again, as told, until the server has seen the hang-up.
    bool loggedOn = false;
    QElapsedTimer trying;
    trying.start();
    while (!loggedOn && trying.elapsed() < EventDeadlineMs) {
        const QString raised = Raised([&] { loggedOn = client.LogOn(account, QStringLiteral("secret")); });
        if (!loggedOn) {
            ASSERT_TRUE(raised.contains(QString::fromLatin1(TryAgainText))) << raised.toStdString();
            QThread::msleep(100);
        }
    }
    EXPECT_TRUE(loggedOn);
    EXPECT_LT(Server.CpuSeconds() - seconds, 1.8 * check) << "processor seconds; one check " << check;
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

namespace {

// The server's processor time for one password check: a wrong password for an address without an account.
double CheckSeconds(TRecordServerProcess &server, TStandInClient &client)
{
    const double before = server.CpuSeconds();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(client.LogOn(QStringLiteral("measure%1@example.org").arg(i), QStringLiteral("wrong")));
    return (server.CpuSeconds() - before) / 3;
}

QString Stranger(int i)
{
    return QStringLiteral("stranger%1@example.org").arg(i);
}

} // namespace

// Log-ons whose clients hang up at once are checked only where a worker took them before the client went:
// the others are dropped when their turn comes. The checks are counted by the server's processor time, up to
// the answer of a log-on sent after them.
TEST_F(TStandInPasswordsWithoutRegistration, LogOnsOfClientsThatHungUpAreNotChecked)
{
    TStandInClient client(Server);
    const double check = CheckSeconds(Server, client);

    constexpr int Addresses = 4;
    constexpr int PerAddress = 8;
    const double seconds = Server.CpuSeconds();
    for (int address = 0; address < Addresses; ++address) {
        TLogOnBurst burst(Server, QHostAddress(QStringLiteral("127.0.0.%1").arg(address + 2)), PerAddress,
                          Stranger);
        ASSERT_TRUE(burst.WaitUntilSent());
    }
    EXPECT_FALSE(client.LogOn(Stranger(-1), QStringLiteral("wrong")));
    EXPECT_LT(Server.CpuSeconds() - seconds, 12 * check)
        << "processor seconds for " << Addresses * PerAddress + 1 << " log-ons; one check " << check;
}

namespace {

bool WaitFor(const std::function<bool()> &event)
{
    QElapsedTimer timer;
    timer.start();
    while (!event() && timer.elapsed() < EventDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return event();
}

// Password checks whose every check holds its worker until the test lets it end (End), noting the accounts
// in the order their checks started. Those still held are let go before the checks go.
class THeldChecks
{
public:
    ~THeldChecks() { End(1 << 16); }

    TPasswordChecks::TAdmission Run(const QString &account, const QHostAddress &address,
                                    const QUuid &client = QUuid::createUuid())
    {
        return Checks.Run(
            account, address, client, {},
            [this, account] {
                {
                    const std::lock_guard<std::mutex> locked(FLock);
                    FStarted << account;
                }
                FEnding.acquire();
            },
            [this] { ++Done; });
    }
    void End(int count = 1) { FEnding.release(count); }
    QStringList Started() const
    {
        const std::lock_guard<std::mutex> locked(FLock);
        return FStarted;
    }

private:
    mutable std::mutex FLock;
    QStringList FStarted;
    QSemaphore FEnding;

public:
    int Done = 0;
    // Declared last, gone first: its workers end before what they use goes.
    TPasswordChecks Checks;
};

} // namespace

// One check of an account from an address is under way at a time, and an address's log-ons wait in a queue
// of a bounded length; the checks due take turns by address, so that another address's check comes right
// after one of a burst. A computer that has logged on to the account before takes a turn of its own, also
// while its address's queue is full. Each check here holds its worker until the test lets it end.
TEST(TPasswordChecksTest, ChecksTakeTurnsAndTheExcessIsRefused)
{
    using TAdmission = TPasswordChecks::TAdmission;
    const QHostAddress burst(QStringLiteral("192.0.2.1"));
    const QHostAddress other(QStringLiteral("192.0.2.2"));
    const QString owner = QStringLiteral("owner@example.org");
    const QUuid ownersComputer = QUuid::createUuid();
    THeldChecks held;
    held.Checks.Succeeded(owner, burst, ownersComputer);
    for (int i = 0; i < TPasswordChecks::MaxQueuedPerAddress; ++i)
        ASSERT_EQ(held.Run(Stranger(i), burst), TAdmission::Taken) << i;
    EXPECT_EQ(held.Run(Stranger(0).toUpper(), burst), TAdmission::AccountBusy);
    EXPECT_EQ(held.Run(Stranger(-1), burst), TAdmission::AddressBusy);
    EXPECT_EQ(held.Run(QStringLiteral("elsewhere@example.org"), other), TAdmission::Taken);
    EXPECT_EQ(held.Run(owner, burst, ownersComputer), TAdmission::Taken);
    EXPECT_EQ(held.Run(owner, burst, ownersComputer), TAdmission::AccountBusy);
    // Two run at once; as each ends, the next turn's check starts: the burst's, the other address's, then
    // the owner's computer's.
    ASSERT_TRUE(WaitFor([&] { return held.Started().size() == 2; }));
    for (const qsizetype next : {3, 4, 5}) {
        held.End();
        ASSERT_TRUE(WaitFor([&] { return held.Started().size() == next; }));
    }
    const int all = TPasswordChecks::MaxQueuedPerAddress + 2;
    held.End(all);
    ASSERT_TRUE(WaitFor([&] { return held.Done == all; }));
    const QStringList started = held.Started();
    EXPECT_EQ(started.indexOf(QStringLiteral("elsewhere@example.org")), 3)
        << started.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(started.indexOf(owner), 4) << started.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(held.Run(Stranger(0), burst), TAdmission::Taken);
    held.End();
    EXPECT_TRUE(WaitFor([&] { return held.Done == all + 1; }));
}

// A stranger's many accounts, each with its known computers, logging on from a few addresses, take two
// places of each address among the turns, not one for each computer: a clinician's first log-on from an
// address with none of its own is taken, and checked after a check of each of those addresses. Before, each
// known computer was a turn of its own, and the clinician's log-on was refused as if its address's queue
// were full.
TEST(TPasswordChecksTest, KnownComputersBehindOneAddressShareItsPlace)
{
    using TAdmission = TPasswordChecks::TAdmission;
    THeldChecks held;
    constexpr int Addresses = 8;
    constexpr int Accounts = 16;
    int taken = 0;
    for (int a = 0; a < Addresses; ++a) {
        const QHostAddress address(QStringLiteral("192.0.2.%1").arg(a + 1));
        for (int j = 0; j < Accounts; ++j) {
            for (int k = 0; k < TPasswordChecks::MaxKnownPerAccount; ++k) {
                const QUuid computer = QUuid::createUuid();
                held.Checks.Succeeded(Stranger(j), address, computer);
                taken += held.Run(Stranger(j), address, computer) == TAdmission::Taken;
            }
        }
    }
    // As many as could be checked before their clients give up, at the pace of an untimed check.
    ASSERT_GT(taken, 2 + Addresses);
    const QString clinician = QStringLiteral("clinician@example.org");
    ASSERT_EQ(held.Run(clinician, QHostAddress(QStringLiteral("198.51.100.1"))), TAdmission::Taken);
    // The two running, then a check of each stranger's address, before the clinician's.
    int released = 0;
    while (!held.Started().contains(clinician) && released < 2 + Addresses) {
        held.End();
        ++released;
        ASSERT_TRUE(WaitFor([&] { return held.Started().size() == released + 2; }));
    }
    EXPECT_TRUE(held.Started().contains(clinician)) << "after " << released << " checks";
    held.End(taken + 1);
    EXPECT_TRUE(WaitFor([&] { return held.Done == taken + 1; }));
}

// When checks take seconds each (a machine under load), an address's queue takes no more log-ons than can be
// checked before their clients give up on an answer; another address still gets a turn, and a log-on whose
// client has gone leaves its place to the next.
TEST(TPasswordChecksTest, ALogOnThatWouldOutwaitItsClientIsRefused)
{
    using TAdmission = TPasswordChecks::TAdmission;
    const QHostAddress burst(QStringLiteral("192.0.2.1"));
    const QHostAddress other(QStringLiteral("192.0.2.2"));
    TPasswordChecks checks;
    int done = 0;
    // Two slow checks side by side: the server learns what a check takes lately.
    for (int i = 0; i < 2; ++i)
        checks.Run(
            Stranger(-i), burst, QUuid::createUuid(), {}, [] { QThread::msleep(2000); }, [&] { ++done; });
    ASSERT_TRUE(WaitFor([&] { return done == 2; }));

    QSemaphore ending;
    bool gone = false;
    const auto run = [&](const QString &account, const QHostAddress &address) {
        return checks.Run(
            account, address, QUuid::createUuid(), [&] { return !gone; }, [&] { ending.acquire(); },
            [&] { ++done; });
    };
    int taken = 0;
    while (taken < TPasswordChecks::MaxQueuedPerAddress && run(Stranger(taken), burst) == TAdmission::Taken)
        ++taken;
    EXPECT_GE(taken, 2);
    EXPECT_LT(taken, TPasswordChecks::MaxQueuedPerAddress);
    EXPECT_EQ(run(QStringLiteral("elsewhere@example.org"), other), TAdmission::Taken);
    gone = true;
    EXPECT_EQ(checks.Run(
                  Stranger(-2), burst, QUuid::createUuid(), {}, [&] { ending.acquire(); }, [&] { ++done; }),
              TAdmission::Taken);
    // The two running end, and then the one taken last; the others were dropped.
    ending.release(3);
    EXPECT_TRUE(WaitFor([&] { return done == 2 + 3; }));
}

// The failures of an account count from each address apart, and apart for each computer that has logged
// on to the account before: a stranger's guesses do not slow the other users behind the same address, nor
// the account's known computer there. A success ends its own run alone: the known computer's leaves the
// strangers' delays as they are.
TEST(TPasswordChecksTest, FailuresCountPerAccountAddressAndKnownComputer)
{
    using namespace std::chrono_literals;
    TPasswordChecks checks;
    const QHostAddress clinic(QStringLiteral("10.0.0.7"));
    const QHostAddress home(QStringLiteral("192.0.2.1"));
    const QString account = QStringLiteral("ann@example.org");
    const QUuid known = QUuid::createUuid();
    const QUuid stranger = QUuid::createUuid();
    checks.Succeeded(account, home, known);
    EXPECT_TRUE(checks.Known(QStringLiteral(" ANN@Example.org"), known));
    EXPECT_FALSE(checks.Known(account, stranger));
    EXPECT_FALSE(checks.Known(QStringLiteral("bob@example.org"), known));
    for (int i = 0; i < 5; ++i)
        checks.Failed(account, clinic, stranger);
    EXPECT_GT(checks.Wait(account, clinic, stranger), 0ms);
    EXPECT_GT(checks.Wait(QStringLiteral(" ANN@Example.org"), clinic, QUuid::createUuid()), 0ms);
    EXPECT_EQ(checks.Wait(account, clinic, known), 0ms);
    EXPECT_EQ(checks.Wait(QStringLiteral("bob@example.org"), clinic, stranger), 0ms);
    EXPECT_EQ(checks.Wait(account, home, stranger), 0ms);

    checks.Succeeded(account, clinic, known);
    EXPECT_GT(checks.Wait(account, clinic, stranger), 0ms);
    // A stranger who copies the known computer's identity is slowed by that identity's failures.
    checks.Failed(account, clinic, known);
    EXPECT_GT(checks.Wait(account, clinic, known), 0ms);

    checks.Succeeded(account, clinic, stranger);
    EXPECT_EQ(checks.Wait(account, clinic, QUuid::createUuid()), 0ms);
    EXPECT_GT(checks.Wait(account, clinic, known), 0ms);
}

// However many addresses fail, the table keeps the latest failures only.
TEST(TPasswordChecksTest, TheFailuresKeptAreBounded)
{
    using namespace std::chrono_literals;
    TPasswordChecks checks;
    const QHostAddress address(QStringLiteral("192.0.2.1"));
    const QUuid client = QUuid::createUuid();
    const auto account = [](qsizetype i) { return QStringLiteral("guess%1@example.org").arg(i); };
    const qsizetype count = TPasswordChecks::MaxKept + 100;
    for (qsizetype i = 0; i < count; ++i)
        checks.Failed(account(i), address, client);
    EXPECT_EQ(checks.Kept(), TPasswordChecks::MaxKept);
    EXPECT_EQ(checks.Wait(account(0), address, client), 0ms);
    EXPECT_GT(checks.Wait(account(count - 1), address, client), 0ms);
}

// A throw-away identity is never known, and pushes no known computer out.
TEST(TPasswordChecksTest, AThrowAwayIdentityIsNeverAKnownComputer)
{
    TPasswordChecks checks;
    const QHostAddress address(QStringLiteral("192.0.2.1"));
    const QString account = QStringLiteral("ann@example.org");
    const QUuid computer = QUuid::createUuid();
    checks.Succeeded(account, address, computer);
    for (int run = 0; run < TPasswordChecks::MaxKnownPerAccount; ++run) {
        const QUuid throwAway = MakeThrowAwayClientIdentity();
        ASSERT_TRUE(IsThrowAwayClientIdentity(throwAway));
        checks.Succeeded(account, address, throwAway);
        EXPECT_FALSE(checks.Known(account, throwAway));
    }
    EXPECT_TRUE(checks.Known(account, computer));
    EXPECT_FALSE(IsThrowAwayClientIdentity(computer));
}

// The known computers are the latest of each account, of the accounts logged on to latest.
TEST(TPasswordChecksTest, TheKnownComputersKeptAreBounded)
{
    TPasswordChecks checks;
    const QHostAddress address(QStringLiteral("192.0.2.1"));
    const QString account = QStringLiteral("ann@example.org");
    QList<QUuid> computers;
    for (int i = 0; i <= TPasswordChecks::MaxKnownPerAccount; ++i) {
        computers << QUuid::createUuid();
        checks.Succeeded(account, address, computers.last());
    }
    EXPECT_FALSE(checks.Known(account, computers.first()));
    EXPECT_TRUE(checks.Known(account, computers[1]));
    EXPECT_TRUE(checks.Known(account, computers.last()));

    const auto other = [](qsizetype i) { return QStringLiteral("user%1@example.org").arg(i); };
    const QUuid computer = QUuid::createUuid();
    for (qsizetype i = 0; i < TPasswordChecks::MaxKnownAccounts; ++i)
        checks.Succeeded(other(i), address, computer);
    EXPECT_FALSE(checks.Known(account, computers.last()));
    EXPECT_TRUE(checks.Known(other(0), computer));
    EXPECT_TRUE(checks.Known(other(TPasswordChecks::MaxKnownAccounts - 1), computer));
}
