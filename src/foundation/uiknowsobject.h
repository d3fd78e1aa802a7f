#pragma once
// An interface through which an object hands out the object behind it. Nothing is counted: whoever made
// the object frees it.

class IKnowsObject
{
public:
    virtual ~IKnowsObject() = default;

    // The object behind the interface as the class asked for, or nullptr when it is not one.
    template <typename Object> Object *ObjectOfInterface() { return dynamic_cast<Object *>(this); }
};
