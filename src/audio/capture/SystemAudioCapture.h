#pragma once

#include "audio/capture/CaptureSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvane
{

struct CaptureFormat
{
    double sampleRate = 0.0;       ///< 48000 while prepared, else 0
    std::int64_t bufferFrames = 0; ///< the most frames that arrive at once, else 0
};

/** Records what one other application plays (its child processes included), or everything but our own sound.

    Prepare, start, read, stop. A worker thread fills a ring, with silence while nothing plays. The capture ends
    by itself when the application exits or the sound server fails; `running` and `alive` tell.

    `read` belongs to the audio thread and never blocks. The rest belongs to one other thread, and waits at most
    five seconds for a sound server that hangs. */
class SystemAudioCapture
{
public:
    enum class Category : std::int32_t
    {
        success = 0,
        unsupported = 1, ///< no sound server answers
        notPrepared = 2,
        badBufferSize = 3,
        systemFailure = 4,
        invalidSelection = 5,
        applicationGone = 6 ///< cannot be opened, has changed or has exited
    };

    /** Any failure but `notPrepared` leaves the capture stopped. */
    struct Result
    {
        Category category = Category::success;
        std::int32_t code = 0;    ///< shown to the user in hexadecimal, as an unsigned number
        const char* message = ""; ///< static, English

        bool failed() const noexcept { return category != Category::success; }
    };

    SystemAudioCapture();
    ~SystemAudioCapture();

    /** Whether a sound server answers. Never starts one. */
    static bool supported();

    /** The applications that have a playback stream, sorted by label. Our own process tree is left out. */
    static std::vector<CaptureApplication> applications();

    /** Both stop first. The application must still be the very instance that was listed. */
    Result prepareApplication (const CaptureApplication&);
    Result prepareSystem();

    /** Once after each preparation. */
    Result start();

    /** Safe in any state. No frame from before it is ever read. */
    void stop();

    /** Audio thread. The next frame, left then right; false and zeros when none is waiting. */
    bool read (float out[2]) noexcept;

    CaptureFormat format() const noexcept;

    /** Frames received since the start, and those of them that found the ring full. */
    std::int64_t capturedFrames() const noexcept;
    std::int64_t droppedFrames() const noexcept;

    /** Frames are flowing. */
    bool running() const noexcept;

    /** Prepared, and the application, if one was chosen, has not exited. */
    bool alive() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace corvane
