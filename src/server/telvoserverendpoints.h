#pragma once
// The main window's two pairs of channel and message, the binary pair and the SOAP pair, and the
// endpoint configuration that points them at the configured server and hands them to the service
// locator. The application registers one of these with the shell at start-up
// (TelvoServerEndpointsPoint); the shell's address rule decides the two addresses.

#include "shell/main_server.h"

#include <memory>

class IROMessage;
class TROHTTPChannel;

class TTelvoServerEndpoints : public ITelvoServerEndpoints
{
public:
    // Both channels point at the local test address until the first configuration; both messages run
    // the shell's HTML guard on every answer, as every message does.
    TTelvoServerEndpoints();
    // Empties the locator when it still holds these pairs.
    ~TTelvoServerEndpoints() override;

    // Sets both addresses and loads the locator: the SOAP pair is the default pair.
    void setEndpoints(const QString &binaryAddress, const QString &soapAddress) override;

    const std::shared_ptr<TROHTTPChannel> &ROChannel() const { return FROChannel; }
    const std::shared_ptr<IROMessage> &ROMessage() const { return FROMessage; }
    const std::shared_ptr<TROHTTPChannel> &ROSOAPChannel() const { return FROSOAPChannel; }
    const std::shared_ptr<IROMessage> &ROSOAPMessage() const { return FROSOAPMessage; }

private:
    std::shared_ptr<TROHTTPChannel> FROChannel;
    std::shared_ptr<IROMessage> FROMessage;
    std::shared_ptr<TROHTTPChannel> FROSOAPChannel;
    std::shared_ptr<IROMessage> FROSOAPMessage;
};
