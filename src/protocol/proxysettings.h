#pragma once
// Which proxy a request to the record server goes through, read from the variables that Linux programs
// read: https_proxy for https addresses, http_proxy for plain ones, and no_proxy for the hosts reached
// directly. Each may be in small or capital letters; the small one wins when both are set, as in curl.
//
// A proxy is given as "http://user:password@host:port" ("host:port" alone is taken as http, and without a
// port it is 1080, as curl takes it); user and password are percent-decoded. Only HTTP proxies are used:
// a setting of another kind is an error, never a silent direct connection past a site's proxy.
//
// no_proxy is a list separated by commas or blanks: "*" (every host), host names, which cover their
// subdomains too (a leading "." or "*." changes nothing), IP addresses, which match only themselves, IP
// ranges as address/bits, and any of these with ":port", which then covers only that port. Names are
// compared in their ACE form, so that one written in Unicode and its "xn--" form are one name.

#include <QString>
#include <QUrl>

// The road of one request.
struct TProxyChoice
{
    // The proxy, with its port always given; empty when the request goes directly.
    QUrl Proxy;
    // The variable that named the proxy, as it is spelt in the environment.
    QString Variable;
    // Why the variable's proxy cannot be used, in words for the user; empty otherwise.
    QString Error;
};

class TProxySettings
{
public:
    // The settings of this process's environment, read now.
    static TProxySettings FromEnvironment();

    // One variable as found: its name as spelt, and its value (empty when not set).
    struct TVariable
    {
        QString Name;
        QString Value;
    };
    TProxySettings(TVariable httpProxy, TVariable httpsProxy, TVariable noProxy);

    // The road of a request to the address (http or https).
    TProxyChoice For(const QUrl &address) const;

private:
    bool Bypasses(const QUrl &address) const;

    TVariable FHttpProxy;
    TVariable FHttpsProxy;
    TVariable FNoProxy;
};
