# The libraries, as Debian ships them; libwebrtc built by scripts/setup from Debian's source.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(JUCE CONFIG REQUIRED)

# libwebrtc as scripts/setup builds it, in the user's cache, and never the system's copy. Worked out anew at every
# configure, and a new source configures again, so that a build tree never keeps the folder of an older source.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/LibWebRTC.source")
# Read by key, as scripts/setup reads it.
foreach(key IN ITEMS version dsc_sha256)
    file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/LibWebRTC.source" webrtc_line REGEX "^${key}=" LIMIT_COUNT 1)
    string(REGEX REPLACE "^${key}=" "" webrtc_${key} "${webrtc_line}")
endforeach()
string(SUBSTRING "${webrtc_dsc_sha256}" 0 12 webrtc_digest)
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(webrtc_cache "$ENV{XDG_CACHE_HOME}")
else()
    set(webrtc_cache "$ENV{HOME}/.cache")
endif()
set(CORVANE_WEBRTC_DIR "${webrtc_cache}/corvane/libwebrtc-${webrtc_version}-${webrtc_digest}")
set(tg_owt_DIR "${CORVANE_WEBRTC_DIR}/lib/cmake/tg_owt" CACHE PATH "Follows cmake/LibWebRTC.source" FORCE)
find_package(tg_owt CONFIG NO_DEFAULT_PATH)
if(NOT tg_owt_FOUND)
    message(FATAL_ERROR "libwebrtc is not in ${CORVANE_WEBRTC_DIR}: scripts/setup builds it there")
endif()

pkg_check_modules(Alsa REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(Pulse REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(Systemd REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(Httplib REQUIRED IMPORTED_TARGET cpp-httplib)

# Debian's JUCE comes without its bundled codecs.
pkg_check_modules(JuceCodecs REQUIRED IMPORTED_TARGET libpng libjpeg zlib vorbis vorbisfile vorbisenc ogg)

# JUCE's modules, compiled once for every program, test and test plug-in.
add_library(corvane_juce STATIC)
target_link_libraries(corvane_juce
    PRIVATE juce::juce_audio_utils juce::juce_cryptography
    PUBLIC PkgConfig::JuceCodecs Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(corvane_juce
    PRIVATE
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_JACK=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_WEB_BROWSER=0
    INTERFACE $<TARGET_PROPERTY:corvane_juce,COMPILE_DEFINITIONS>)
target_include_directories(corvane_juce SYSTEM INTERFACE $<TARGET_PROPERTY:corvane_juce,INCLUDE_DIRECTORIES>)
target_compile_options(corvane_juce PRIVATE -w)

# JUCE's own arithmetic and casts are not ours to mend. Its use of memory and threads is still checked.
if(CORVANE_SANITIZERS MATCHES "undefined")
    target_compile_options(corvane_juce PRIVATE -fno-sanitize=undefined)
endif()

# What a JACK patch bay calls us.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
    PROPERTIES COMPILE_DEFINITIONS [[JUCE_JACK_CLIENT_NAME="Corvane"]])

# The archive was built without its debug checks, which add members to its classes: a file that sees its headers
# with them on corrupts the heap. LibWebRTC.h makes every file see them off, in debug builds too.
add_library(corvane_webrtc INTERFACE)
target_link_libraries(corvane_webrtc INTERFACE tg_owt::tg_owt tg_owt::libyuv Threads::Threads ${CMAKE_DL_LIBS})
target_compile_options(corvane_webrtc INTERFACE "SHELL:-include \"${CMAKE_CURRENT_LIST_DIR}/LibWebRTC.h\"")
