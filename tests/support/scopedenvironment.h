#pragma once
// Sets an environment variable for as long as the object lives, then puts back what it was (or unsets
// it when it was not set).

#include <QByteArray>

class TScopedEnvironmentVariable
{
public:
    TScopedEnvironmentVariable(const char *name, const QByteArray &value)
        : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~TScopedEnvironmentVariable()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TScopedEnvironmentVariable(const TScopedEnvironmentVariable &) = delete;
    TScopedEnvironmentVariable &operator=(const TScopedEnvironmentVariable &) = delete;

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

// Sets the proxy variables that the client reads, all six spellings, for as long as it lives: the small ones
// as given, the capital ones empty, so that the machine's own settings play no part.
class TScopedProxyEnvironment
{
public:
    TScopedProxyEnvironment(const QByteArray &httpProxy, const QByteArray &httpsProxy,
                            const QByteArray &noProxy = QByteArray())
        : FVariables{{"http_proxy", httpProxy},    {"https_proxy", httpsProxy},   {"no_proxy", noProxy},
                     {"HTTP_PROXY", QByteArray()}, {"HTTPS_PROXY", QByteArray()}, {"NO_PROXY", QByteArray()}}
    {
    }

private:
    TScopedEnvironmentVariable FVariables[6];
};
