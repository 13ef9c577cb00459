#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane
{

/** The identifiers of capture sources, as the settings file stores them. */
inline constexpr const char* systemCaptureId = "corvane:system"; ///< all sound but our own
inline constexpr const char* noCaptureId = "corvane:off";
inline constexpr const char* applicationIdPrefix = "corvane:winapp:"; ///< then process id, ":" and creation time

/** One running instance of an application. Its identifier never matches a later instance. */
struct CaptureApplication
{
    std::string id;    ///< empty when the process cannot be captured
    std::string label; ///< UTF-8: the program's file name, with its process id where names collide
    std::uint32_t processId = 0;
    std::uint64_t creationTime = 0;
    std::string imagePath;

    /** The labels aside, which depend on what else runs. */
    bool isSameInstance (const CaptureApplication&) const noexcept;
};

/** The record of a running process; an empty one when it has ended or cannot be inspected. */
CaptureApplication identifyProcess (std::uint32_t processId);

/** The instance that an identifier names, whether it plays or not; an empty record once it has ended. */
CaptureApplication findApplication (std::string_view id);

/** The applications that these processes belong to, each once and sorted by label, without our own relatives.
    A helper process that runs the same program as its parent, as a browser's does, belongs to that parent. */
std::vector<CaptureApplication> applicationsOf (std::span<const std::uint32_t> processIds);

/** Whether `processId` is `root` or one of its descendants. */
bool isInProcessTree (std::uint32_t processId, std::uint32_t root);

/** Whether capturing this process with its descendants could take in our own sound: it is this program,
    or a descendant or an ancestor of it. */
bool isRelatedToUs (std::uint32_t processId);

/** Whether the text is a well-formed application identifier. Identifiers are only ever compared whole. */
bool parseApplicationId (std::string_view text);

} // namespace corvane
