#include "platform/Cameras.h"

#include "core/Text.h"

#include <api/video/video_frame.h>
#include <libyuv/convert_argb.h>
#include <modules/video_capture/video_capture_factory.h>

namespace corvane::platform
{
namespace
{

using webrtc::VideoCaptureModule;

class V4l2Capture final : public Cameras::Capture, private rtc::VideoSinkInterface<webrtc::VideoFrame>
{
public:
    V4l2Capture (rtc::scoped_refptr<VideoCaptureModule> opened, Cameras::ImageCallback callback)
        : device (std::move (opened)), onImage (std::move (callback))
    {
        device->RegisterCaptureDataCallback (this);
    }

    ~V4l2Capture() override
    {
        device->StopCapture();
        device->DeRegisterCaptureDataCallback();
    }

    bool start (const webrtc::VideoCaptureCapability& format) { return device->StartCapture (format) == 0; }

private:
    void OnFrame (const webrtc::VideoFrame& frame) override
    {
        const auto planes = frame.video_frame_buffer()->ToI420();
        juce::Image image (juce::Image::ARGB, frame.width(), frame.height(), false, juce::SoftwareImageType());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        libyuv::I420ToARGB (planes->DataY(), planes->StrideY(), planes->DataU(), planes->StrideU(), planes->DataV(),
                            planes->StrideV(), pixels.data, pixels.lineStride, pixels.width, pixels.height);
        onImage (image);
    }

    const rtc::scoped_refptr<VideoCaptureModule> device;
    const Cameras::ImageCallback onImage;
};

class V4l2Cameras final : public Cameras
{
public:
    juce::StringArray names() override
    {
        juce::StringArray result;

        for (const auto& device : scan())
            result.add (device.name);

        return result;
    }

    std::unique_ptr<Capture> open (const juce::String& name, ImageCallback onImage) override
    {
        const auto devices = scan();
        const auto found = std::ranges::find (devices, name, &Device::name);
        auto opened = found != devices.end() ? webrtc::VideoCaptureFactory::Create (found->id.c_str()) : nullptr;

        if (opened == nullptr)
            return nullptr;

        auto capture = std::make_unique<V4l2Capture> (std::move (opened), std::move (onImage));
        return capture->start (bestFormat (*found)) ? std::move (capture) : nullptr;
    }

private:
    struct Device
    {
        juce::String name;
        std::string id;
    };

    std::vector<Device> scan()
    {
        std::vector<Device> devices;

        for (auto index = 0u, count = info->NumberOfDevices(); index < count; ++index)
        {
            char name[256] = {}, id[256] = {};

            // The driver cuts a long name at 31 bytes, possibly inside a character.
            if (info->GetDeviceName (index, name, sizeof (name), id, sizeof (id)) == 0)
                devices.push_back ({ decodeUtf8 (name).value_or (utf8 ("Камера ") + juce::String (index + 1)), id });
        }

        return devices;
    }

    webrtc::VideoCaptureCapability bestFormat (const Device& device)
    {
        webrtc::VideoCaptureCapability wanted, offered;
        wanted.width = 640;
        wanted.height = 480;
        wanted.maxFPS = 30;

        return info->GetBestMatchedCapability (device.id.c_str(), wanted, offered) >= 0 ? offered : wanted;
    }

    const std::unique_ptr<VideoCaptureModule::DeviceInfo> info { webrtc::VideoCaptureFactory::CreateDeviceInfo() };
};

} // namespace

std::unique_ptr<Cameras> Cameras::system()
{
    return std::make_unique<V4l2Cameras>();
}

} // namespace corvane::platform
