#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace corvane::platform
{

/** The computer's cameras. Message thread only. */
class Cameras
{
public:
    /** A camera that is on. Once its destructor has returned, no more images come. */
    struct Capture
    {
        virtual ~Capture() = default;
    };

    /** Called on the camera's own thread. */
    using ImageCallback = std::function<void (const juce::Image&)>;

    static std::unique_ptr<Cameras> system();
    virtual ~Cameras() = default;

    virtual juce::StringArray names() = 0;

    /** Turns a camera on, as near to 640 x 480 as it goes. Null when it is gone, busy or forbidden to us. */
    virtual std::unique_ptr<Capture> open (const juce::String& name, ImageCallback) = 0;
};

} // namespace corvane::platform
