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
