#pragma once
// Helpers shared by the tests of the container framework.

#include "foundation/jarnlists.h"

#include <functional>
#include <vector>

using Heard = std::vector<TListNotificationType>;

// A list client that writes down what it hears.
struct Recorder
{
    Heard heard;
    void Hear(TListNotificationType type) { heard.push_back(type); }
    TListNotificationFunction Client() { return TListNotificationFunction::Of<&Recorder::Hear>(this); }
};

// Stands for the object that owns a list: counts the edit brackets the list opens on it.
class ParentSpy : public TJarnAccessListObject
{
public:
    int starts = 0;
    int open = 0;
    void AssignFrom(const TJarnAccessListObject &) override {}
    void StartEdit() override
    {
        ++starts;
        ++open;
    }
    void EndEdit() override { --open; }
};

// The message of the exception of class E that the action raises.
template <class E> QString MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const E &e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}
