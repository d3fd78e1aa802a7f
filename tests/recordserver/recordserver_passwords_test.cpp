// Password checks: off the server's event loop, and slower after failures in a row, never locked.

#include "recordserver/standinclient.h"

#include <QElapsedTimer>

#include <algorithm>

using TStandInPasswords = TStandInTest;

namespace {

// A client that sends wrong passwords for the account, each as soon as the last is refused, while it
// is told to go on.
class TGuesser
{
public:
    TGuesser(const TRecordServerProcess &server, const QString &account)
    {
        FChannel.setTargetURL(server.SOAPAddress());
        TROMessageContent request =
            RORequest(QUuid::createUuid(), QStringLiteral("servicelogin"), QStringLiteral("login"));
        request.Parameters.Add(TROValue::AnsiString(QStringLiteral("email"), account))
            .Add(TROValue::Binary(QStringLiteral("password"), EncryptedPassword(QStringLiteral("guess"))))
            .Add(TROValue::Integer(QStringLiteral("telvoversion"), 2));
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
