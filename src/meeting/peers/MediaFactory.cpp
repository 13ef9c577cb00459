#include "meeting/peers/MediaFactory.h"

#include "meeting/MeetingSession.h"
#include "rtc/CodecFactories.h"
#include "rtc/MusicNetEqFactory.h"
#include "rtc/MusicSctpTransportFactory.h"
#include "rtc/RtcAudioDevice.h"
#include "rtc/VideoFecController.h"

#include <api/call/call_factory_interface.h>
#include <api/field_trials.h>
#include <api/rtc_event_log/rtc_event_log_factory.h>
#include <api/task_queue/default_task_queue_factory.h>
#include <media/engine/webrtc_media_engine.h>
#include <modules/audio_mixer/audio_mixer_impl.h>
#include <rtc_base/logging.h>
#include <rtc_base/ssl_adapter.h>
#include <system_wrappers/include/field_trial.h>

#include <stdexcept>

namespace corvane
{
namespace
{
// Under pressure a picture gets smaller rather than later: it is only of use while it keeps up with the sound.
constexpr auto fieldTrials = "WebRTC-VideoRateControl/vp8_min_pixels:19200/"
                             "WebRTC-Video-Pacing/max_delay:150ms/"
                             "WebRTC-ForcePlayoutDelay/min_ms:0,max_ms:150/";

void initialiseLibrary()
{
    static const bool initialised = []
    {
        rtc::LogMessage::LogToDebug (rtc::LS_NONE);
        rtc::LogMessage::SetLogToStderr (false);

        // The VP8 encoder reads the process-wide trials, not the factory's.
        webrtc::field_trial::InitFieldTrialsFromString (fieldTrials);
        return rtc::InitializeSSL();
    }();

    if (! initialised)
        throw std::runtime_error ("RTC init");
}

enum class ThreadKind
{
    network,
    signalling
};

std::unique_ptr<rtc::Thread> startThread (ThreadKind kind)
{
    initialiseLibrary();

    auto thread = kind == ThreadKind::network ? rtc::Thread::CreateWithSocketServer() : rtc::Thread::Create();
    thread->SetName (kind == ThreadKind::network ? "Corvane network" : "Corvane peers", nullptr);

    if (! thread->Start())
        throw std::runtime_error ("RTC threads");

    return thread;
}

rtc::scoped_refptr<webrtc::AudioProcessing> makeTransparentProcessing()
{
    webrtc::AudioProcessing::Config config;
    config.pipeline.maximum_internal_processing_rate = int (MeetingAudioBridge::meetingRate);
    config.high_pass_filter.enabled = false;
    config.echo_canceller.enabled = false;
    config.noise_suppression.enabled = false;
    config.transient_suppression.enabled = false;
    config.gain_controller1.enabled = false;
    config.gain_controller1.analog_gain_controller.enabled = false;
    config.gain_controller2.enabled = false;

    return webrtc::AudioProcessingBuilder().SetConfig (config).Create();
}

cricket::AudioOptions musicSourceOptions()
{
    cricket::AudioOptions options;
    options.echo_cancellation = false;
    options.auto_gain_control = false;
    options.noise_suppression = false;
    options.highpass_filter = false;
    options.audio_jitter_buffer_fast_accelerate = false;
    options.audio_jitter_buffer_min_delay_ms = 0;
    return options;
}

std::unique_ptr<cricket::MediaEngineInterface>
makeMediaEngine (const webrtc::PeerConnectionFactoryDependencies& shared,
                 rtc::scoped_refptr<webrtc::AudioDeviceModule> audioDevice)
{
    cricket::MediaEngineDependencies media;
    media.task_queue_factory = shared.task_queue_factory.get();
    media.trials = shared.trials.get();
    media.adm = std::move (audioDevice);
    media.audio_processing = makeTransparentProcessing();
    media.audio_encoder_factory = makeMusicEncoderFactory();
    media.audio_decoder_factory = makeMusicDecoderFactory();
    media.video_encoder_factory = makeCameraEncoderFactory();
    media.video_decoder_factory = makeCameraDecoderFactory();

    // The default mixer would play only the three loudest.
    media.audio_mixer = webrtc::AudioMixerImpl::Create (MeetingSession::maxParticipants - 1);

    return cricket::CreateMediaEngine (std::move (media));
}
} // namespace

MediaFactory::MediaFactory (MeetingAudioBridge& bridge, bool useLoopback)
    : networkThread (startThread (ThreadKind::network)),
      signalingThread (startThread (ThreadKind::signalling)),
      audioDevice (rtc::make_ref_counted<RtcAudioDevice> (bridge))
{
    signalingThread->BlockingCall ([&] { createPeerConnectionFactory (useLoopback); });

    if (factory == nullptr || musicTrack == nullptr || cameraTrack == nullptr)
    {
        release();
        throw std::runtime_error ("RTC factory");
    }
}

MediaFactory::~MediaFactory()
{
    release();
}

void MediaFactory::createPeerConnectionFactory (bool useLoopback)
{
    // libwebrtc ends the program when the device that it starts refuses; started here, a refusal fails only the
    // meeting, and libwebrtc finds it running.
    if (audioDevice->Init() != 0)
        return;

    webrtc::PeerConnectionFactoryDependencies dependencies;
    dependencies.network_thread = networkThread.get();
    dependencies.signaling_thread = signalingThread.get();
    dependencies.socket_factory = networkThread->socketserver();
    dependencies.trials = webrtc::FieldTrials::CreateNoGlobal (fieldTrials);
    dependencies.task_queue_factory = webrtc::CreateDefaultTaskQueueFactory (dependencies.trials.get());
    dependencies.call_factory = webrtc::CreateCallFactory();
    dependencies.event_log_factory =
        std::make_unique<webrtc::RtcEventLogFactory> (dependencies.task_queue_factory.get());
    dependencies.media_engine = makeMediaEngine (dependencies, audioDevice);
    dependencies.fec_controller_factory = std::make_unique<VideoFecFactory>();
    dependencies.sctp_factory = std::make_unique<MusicSctpTransportFactory> (networkThread.get());
    dependencies.neteq_factory = std::make_unique<MusicNetEqFactory>();

    factory = webrtc::CreateModularPeerConnectionFactory (std::move (dependencies));

    if (factory == nullptr)
        return;

    if (useLoopback)
    {
        webrtc::PeerConnectionFactoryInterface::Options options;
        options.network_ignore_mask = 0;
        factory->SetOptions (options);
    }

    musicTrack = factory->CreateAudioTrack ("corvane-music", factory->CreateAudioSource (musicSourceOptions()).get());
    cameraSource = rtc::make_ref_counted<CameraVideoSource>();
    cameraTrack = factory->CreateVideoTrack ("corvane-camera", cameraSource.get());
}

void MediaFactory::release()
{
    signalingThread->BlockingCall (
        [this]
        {
            musicTrack = nullptr;
            cameraTrack = nullptr;
            cameraSource = nullptr;
            audioDevice->Terminate();
            factory = nullptr;
            audioDevice = nullptr;
        });

    signalingThread->Stop();
    networkThread->Stop();
}
} // namespace corvane
