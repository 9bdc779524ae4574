// The event template: a Poco FIFOEvent, whose listeners are delegates called
// synchronously, in order of subscription. Subscribe with += / -= and
// Poco::delegate; broadcast with notify(sender, args).
#pragma once

#include <Poco/FIFOEvent.h>

template <typename T>
class ofEvent : public Poco::FIFOEvent<T> {
public:
    virtual ~ofEvent() {}
};
