/*
 * Runs a captured sound source in the instrument's place, from choosing it to handing its frames
 * to the audio thread. start opens the source in steps and poll watches it afterwards; both end in
 * fail when something goes wrong, which leaves a message for the user and stops the capture but
 * keeps the selection. beginBlock moves fresh frames from the capture into the buffer, where the
 * caller then reads them. The mutex keeps a restart and a block apart: the message thread waits
 * for it, the audio thread gives up the captured sound for that block instead.
 */
#include "audio/CapturedInstrument.h"

#include "audio/AudioTexts.h"
#include "core/Text.h"

namespace corvane
{
namespace
{
// All that the capture can hold, so that a block's work is bounded however fast frames arrive.
constexpr int maxFramesPerBlock = 8192;

constexpr SystemAudioCapture::Result applicationNotFound {
    SystemAudioCapture::Category::applicationGone, (std::int32_t) 0x80070490,
    "Selected audio application closed or restarted. Open it and select it again."
};

juce::String systemLabel()
{
    return utf8 ("Весь звук компьютера · без Corvane");
}

/** Many players close their stream for a pause. The chosen one stays on offer for as long as it runs. */
std::vector<CaptureApplication> applicationsWith (const juce::String& chosenId)
{
    auto applications = SystemAudioCapture::applications();
    auto chosen = findApplication (chosenId.toStdString());

    // An empty id means that nothing was found, and the count keeps an application that is already
    // listed from appearing twice.
    if (! chosen.id.empty() && std::ranges::count (applications, chosen.id, &CaptureApplication::id) == 0)
        applications.push_back (std::move (chosen));

    return applications;
}

juce::String describe (const SystemAudioCapture::Result& result)
{
    return juce::String (result.message) + " (0x" + juce::String::toHexString ((std::uint32_t) result.code) + ")";
}
} // namespace

CapturedInstrument::CapturedInstrument (AutoGainSettings& gainToReset) : instrumentGain (gainToReset) {}

std::vector<std::pair<juce::String, juce::String>> CapturedInstrument::sources (const juce::String& chosenId)
{
    std::vector<std::pair<juce::String, juce::String>> list { { systemCaptureId, systemLabel() } };

    for (const auto& application : applicationsWith (chosenId))
        list.emplace_back (application.id, application.label);

    return list;
}

juce::String CapturedInstrument::checkSupport()
{
    return captureMessage = capturesSomething() ? refusal() : juce::String();
}

juce::String CapturedInstrument::start (double engineRate, int engineBlockSize)
{
    const std::scoped_lock lock (mutex);
    running = false;
    failed = false;
    enable();
    captureMessage.clear();
    captureLabel.clear();
    capture.stop();

    if (! capturesSomething())
        return {};

    if (const auto error = open (engineRate, engineBlockSize); error.isNotEmpty())
        fail (error);
    else
        running = true;

    return captureMessage;
}

void CapturedInstrument::stop()
{
    const std::scoped_lock lock (mutex);
    running = false;
    capture.stop();
    enabled = false;
    failed = false;
    captureMessage.clear();
}

bool CapturedInstrument::poll (double engineRate, int engineBlockSize)
{
    if (! running)
        return false;

    // The usual case takes no lock, as that could cost the instrument a block.
    const bool healthy = capture.running() && capture.alive();

    if (healthy && isConfiguredFor (engineRate, engineBlockSize))
        return false;

    const std::scoped_lock lock (mutex);

    // A healthy source goes on running when only the engine's format changed, with its buffer
    // configured anew. If the buffer refuses that format, the source is given up like one that was
    // lost.
    if (healthy && configureBuffer (engineRate, engineBlockSize))
        return false;

    instrumentGain.resetRequest = true;
    fail (utf8 ("Источник захвата недоступен. Остальные источники и приём звука сохранены; "
                "проверьте источник и разрешение, затем примените его явно."));
    // fail has cleared running, so the next poll returns at its first check and a loss is reported
    // once.
    return true;
}

juce::String CapturedInstrument::statusText() const
{
    return utf8 (" · ") + captureLabel + " " + kilohertzText (captureRate) + utf8 (" kHz · сведение ≈ ")
           + describeBuffer (buffer, captureRate) + utf8 (" · capture drops ") + juce::String (capture.droppedFrames());
}

std::unique_lock<std::mutex> CapturedInstrument::beginBlock (double engineRate, int engineBlockSize) noexcept
{
    std::unique_lock lock (mutex, std::try_to_lock);

    // A format that poll has not caught up with yet also ends here, since the buffer is still set
    // for the old one. The caller gets a lock that owns nothing and must not read.
    if (! lock || ! running || ! isConfiguredFor (engineRate, engineBlockSize))
        return {};

    float frame[2];

    // The limit is tested first, so that no frame is taken from the capture and then dropped.
    for (int moved = 0; moved < maxFramesPerBlock && capture.read (frame); ++moved)
        buffer.write (frame[0], frame[1]);

    buffer.regulate();
    // Handing the lock out keeps the mutex held while the caller reads, so no restart can
    // reconfigure the buffer halfway through a block.
    return lock;
}

bool CapturedInstrument::capturesSomething() const
{
    return captureId.isNotEmpty() && captureId != noCaptureId;
}

juce::String CapturedInstrument::refusal() const
{
    // With a sound server, an identifier that names no running application is one that has gone; `prepare` says so.
    if (SystemAudioCapture::supported())
        return {};

    const bool wholeSystem = captureId == systemCaptureId;

    if (! wholeSystem && ! parseApplicationId (captureId.toStdString()))
        return utf8 ("Выбранный источник звука недоступен на этой платформе. "
                     "Выберите источник явно; автоматической подмены нет.");

    return (wholeSystem ? utf8 ("Для системного звука") : utf8 ("Для захвата программы"))
           + utf8 (" нужен работающий звуковой сервер PulseAudio или PipeWire. Выберите звуковую карту явно.");
}

// The order matters: prepare comes before the format is read, which captureRate and the buffer are
// set from, and the capture starts last, once the buffer can take its frames. The caller holds the
// mutex and turns a returned text into a failure.
juce::String CapturedInstrument::open (double engineRate, int engineBlockSize)
{
    if (auto reason = refusal(); reason.isNotEmpty())
        return reason;

    if (const auto result = prepare(); result.failed())
        return utf8 ("Не удалось подготовить выбранный звук: ") + describe (result);

    captureRate = capture.format().sampleRate;
    buffer.resetCounters();

    if (! configureBuffer (engineRate, engineBlockSize))
        return utf8 ("Неподдерживаемая частота или размер блока выбранного звука.");

    if (const auto result = capture.start(); result.failed())
        return utf8 ("Не удалось включить выбранный звук: ") + describe (result);

    return {};
}

SystemAudioCapture::Result CapturedInstrument::prepare()
{
    if (captureId == systemCaptureId)
    {
        captureLabel = systemLabel();
        return capture.prepareSystem();
    }

    for (const auto& application : applicationsWith (captureId))
    {
        if (application.id == captureId.toStdString())
        {
            captureLabel = application.label;
            return capture.prepareApplication (application);
        }
    }

    return applicationNotFound;
}

bool CapturedInstrument::configureBuffer (double engineRate, int engineBlockSize)
{
    // Stored even if the buffer refuses the format; both callers then fail the source, so it is
    // not used.
    configuredRate = engineRate;
    configuredBlockSize = engineBlockSize;
    return buffer.configure (captureRate, engineRate, (int) capture.format().bufferFrames, engineBlockSize);
}

bool CapturedInstrument::isConfiguredFor (double engineRate, int engineBlockSize) const noexcept
{
    return engineRate == configuredRate && engineBlockSize == configuredBlockSize;
}

// Expects the mutex to be held. enabled stays as it was, so a failed source still holds the
// instrument's place.
void CapturedInstrument::fail (const juce::String& reason)
{
    running = false;
    capture.stop();
    failed = true;
    captureMessage = reason;
}
} // namespace corvane
