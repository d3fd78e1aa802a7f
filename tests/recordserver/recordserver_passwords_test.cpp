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

// Three clients guessing the clinician's password hold up none of the clinician's searches.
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
    qint64 slowest = 0;
    int searches = 0;
    std::unique_ptr<ttelvoopenfiles> records;
    std::unique_ptr<ttelvosays> says;
    // While the guesses go on: at least 40 searches and six refused guesses, and 20 seconds at most.
    QElapsedTimer all;
    all.start();
    while ((searches < 40 || refused() < 6) && all.elapsed() < 20000) {
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(clinician->Telvo->searchbycurrentuser(records, says));
        slowest = std::max(slowest, timer.elapsed());
        ++searches;
    }
    for (const auto &guesser : guessers)
        guesser->Going = false;
    EXPECT_GE(refused(), 6);
    EXPECT_LT(slowest, 200) << searches << " searches";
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
    // Waits of about 0, 0.25, 0.5 and 1 second.
    EXPECT_GE(times[3], 900) << times[0] << " " << times[1] << " " << times[2] << " " << times[3];
    EXPECT_GT(times[3], times[1]);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(client.LogOn(account, QStringLiteral("secret")));
    EXPECT_GE(timer.elapsed(), 1800);
    EXPECT_EQ(client.Info->messageforuser, QString());
}
